// Writes the page's limits, as the engine states them, into a module the
// page imports (web/engine/page-limits.js, committed beside the engine it
// is read from): the page needs them before its worker has
// started, to refuse a link to a script too large without laying it out,
// and the engine's C++ (explore/page_entry.h) stays their one source.
// Usage: node web/page-limits.cjs ENGINE_JS OUTPUT
'use strict';
const { writeFileSync } = require('node:fs');
const path = require('node:path');

const [engine, output] = process.argv.slice(2);
require(path.resolve(engine))({ onSteps: () => {} }).then((module) => {
  const limits = module.ccall('explore_page_limits', 'string', [], []);
  writeFileSync(output, '// Written from the engine beside it by web/page-limits.cjs.\n' +
    `export const PAGE_LIMITS = Object.freeze(${limits});\n`);
});
