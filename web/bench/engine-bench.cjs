// Times the page's engine (explore_stream, as the page's worker calls it) in node on three scripts: the
// demonstration, 20 000 pushes, and 6 000 refused lines; the fastest of seven
// runs each. A benchmark, not a test: it prints numbers. Used to compare two
// builds of the engine side by side.
// Usage: node web/bench/engine-bench.cjs build/web/web/engine.js
'use strict';
const path = require('node:path');

const createExplorer = require(path.resolve(process.argv[2] || 'build/web/web/engine.js'));
(async () => {
  let handed = 0;  // the trace's characters, which the page would receive
  const engine = await createExplorer({ onSteps: (text) => { handed += text.length; } });
  const call = (script) => {
    const bytes = new TextEncoder().encode(script);
    const at = engine._malloc(bytes.length + 1);
    engine.HEAPU8.set(bytes, at);
    handed = 0;
    engine.ccall('explore_stream', 'string', ['number', 'number', 'string'], [at, bytes.length, 'both']);
    engine._free(at);
    return handed;
  };
  const scripts = {
    demo: 'demo\n',
    pushes: 'push_back 1..20000\n',
    refusals: 'push_back 1..3\n' + 'pop_front 9\nget x\nfrobnicate\n'.repeat(2000),
  };
  for (const [name, script] of Object.entries(scripts)) {
    let best = Infinity;
    for (let i = 0; i < 7; i++) {
      const t = process.hrtime.bigint();
      call(script);
      best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
    }
    console.log(`${name}: ${best.toFixed(1)} ms`);
  }
})();
