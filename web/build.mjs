// Builds the self-contained page from web/: web/index.html with each
// "/*@embed NAME*/" marker replaced by the part NAME (the CSS, the worker's
// script), each "/*@pack NAME*/" by the part gzipped and in base64 (the
// engine from the engine folder, web/engine/ unless told, and the
// demonstration's trace, which that engine writes here, in node, so that
// the page draws the demonstration without waiting for its worker), and
// "/*@bundle explorer.js*/" by web/explorer.js and every module it
// imports, bundled by esbuild into one script that leaves nothing on window.
// The scripts lose their comments and layout, which are for readers of web/
// and would cost the page tens of KB (its names are kept, for a stack trace
// to read). The same sources give the same bytes wherever it is built.
//
// Usage: node web/build.mjs [--engine DIR] [--out FILE | --check FILE]
//   --out FILE    where the page goes (docs/explorer/index.html unless told)
//   --check FILE  builds the page and compares it with FILE: the first
//                 difference and the command that mends it, exit status 1
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { callEngine, loadEngine } from './node-engine.mjs';

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
// The page opens from a file, offline, with everything in it; past this it
// would be slow to open on a phone.
const MAX_BYTES = 500_000;

let esbuild;
try {
  esbuild = await import('esbuild');
} catch {
  console.error('web/build.mjs: esbuild is missing: install it with script/bootstrap test (npm ci)');
  process.exit(1);
}

function options(argv) {
  const given = { engine: path.join(web, 'engine'), out: path.join(root, 'docs/explorer/index.html'), check: null };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in given) || argv[i + 1] === undefined) {
      console.error('usage: node web/build.mjs [--engine DIR] [--out FILE | --check FILE]');
      process.exit(2);
    }
    given[key] = path.resolve(argv[i + 1]);
  }
  return given;
}

// The page's own modules, as one script. The limits module is read from
// the engine folder given, under its usual name, so that the bundle names
// the same files wherever the engine came from.
async function bundle(engine) {
  const limits = path.join(engine, 'page-limits.js');
  const result = await esbuild.build({
    entryPoints: [path.join(web, 'explorer.js')],
    absWorkingDir: web,
    bundle: true,
    format: 'iife',
    banner: { js: "'use strict';" },
    // Characters past ASCII as escapes: a page all in ASCII is held and
    // parsed by the browser a byte a character, measurably faster to load.
    charset: 'ascii',
    legalComments: 'none',
    // Whole minification: the readable sources are web/ itself, and the
    // page must stay small enough to open quickly from one file.
    minify: true,
    write: false,
    logLevel: 'silent',
    plugins: [{
      name: 'engine-folder',
      setup(build) {
        build.onLoad({ filter: /[\\/]engine[\\/]page-limits\.js$/ }, () => ({ contents: readFileSync(limits, 'utf8'), loader: 'js' }));
      },
    }],
  });
  return result.outputFiles[0].text;
}

// The worker's script, a classic script, without its comments and layout.
async function workerScript() {
  const source = readFileSync(path.join(web, 'engine-worker.js'), 'utf8');
  return (await esbuild.transform(source, { charset: 'ascii', legalComments: 'none', minifyWhitespace: true })).code;
}

// What the page's worker would hand over for the demonstration, on every
// store: the same engine, the same call.
async function demoTrace(engineText, engineFile) {
  const { result, streamed } = callEngine(await loadEngine(engineText, engineFile), 'explore_stream', 'demo\n');
  if (result !== '') throw new Error(`the engine refused the demonstration: ${result}`);
  return streamed;
}

// gzip, then base64: the page unpacks it with the browser's own
// DecompressionStream. No time or name goes in the header, so the same
// text (or bytes) gives the same bytes.
const pack = (part) => gzipSync(Buffer.isBuffer(part) ? part : Buffer.from(part, 'utf8'), { level: 9 }).toString('base64');

// emscripten's single-file engine carries its WebAssembly as a base64 data:
// address inside its script. The page carries the two apart: the script
// with that address emptied, and the WebAssembly's own bytes, which the
// worker hands the script (wasmBinary). Packed as bytes, the WebAssembly
// is a third smaller than packed as base64 text, and the worker neither
// parses nor decodes 400 KB of base64 before it compiles it.
const WASM_ADDRESS = /(data:application\/octet-stream;base64,)([A-Za-z0-9+/=]+)/;
export function splitEngine(text) {
  const found = text.match(WASM_ADDRESS);
  if (!found) throw new Error('the engine carries no WebAssembly as a base64 data: address');
  return { script: text.replace(WASM_ADDRESS, '$1'), wasm: Buffer.from(found[2], 'base64') };
}

export async function buildPage(engine = path.join(web, 'engine')) {
  const engineFile = path.join(engine, 'engine.js');
  const engineText = readFileSync(engineFile, 'utf8');
  const engineParts = splitEngine(engineText);
  const parts = {
    'explorer.css': () => readFileSync(path.join(web, 'explorer.css'), 'utf8'),
    'engine-script': () => engineParts.script,
    'engine-wasm': () => engineParts.wasm,
    'demo-trace': () => demoTrace(engineText, engineFile),
    'engine-worker.js': workerScript,
    'explorer.js': () => bundle(engine),
  };
  let page = readFileSync(path.join(web, 'index.html'), 'utf8');
  const markers = [...page.matchAll(/\/\*@(embed|pack|bundle) ([A-Za-z0-9_.-]+)\*\//g)];
  for (const [marker, how, name] of markers) {
    if (!parts[name]) throw new Error(`web/index.html: no part is called ${name}`);
    const part = await parts[name]();
    const content = how === 'pack' ? pack(part) : part;
    // A script may not hold its own closing tag, nor the comment opening
    // that changes how the browser looks for it.
    if (/<\/script|<!--/i.test(content)) throw new Error(`${name} contains </script or <!-- and cannot be inlined`);
    page = page.replace(marker, () => content);
  }
  const bytes = Buffer.byteLength(page);
  if (bytes > MAX_BYTES) throw new Error(`the page is ${bytes} bytes, more than its ${MAX_BYTES}`);
  return page;
}

// Where two texts first differ: the line and column, and the characters
// around it in each (a bundled script is one long line), rather than the
// whole of either.
export function firstDifference(actual, expected, names = ['actual', 'expected']) {
  if (actual === expected) return '';
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) at++;
  const before = actual.slice(0, at);
  const line = before.split('\n').length;
  const column = at - before.lastIndexOf('\n');
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 60), at + 60));
  const width = Math.max(...names.map((name) => name.length)) + 1;
  return `first difference at line ${line}, column ${column} (offset ${at}; ` +
    `${actual.length} and ${expected.length} characters)\n` +
    `  ${`${names[0]}:`.padEnd(width)} ${around(actual)}\n  ${`${names[1]}:`.padEnd(width)} ${around(expected)}`;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const given = options(process.argv.slice(2));
  let page;
  try {
    page = await buildPage(given.engine);
  } catch (error) {
    console.error(`web/build.mjs: ${error.message}`);
    process.exit(1);
  }
  if (given.check) {
    let committed = '';
    try { committed = readFileSync(given.check, 'utf8'); } catch { /* missing: differs from any page */ }
    const difference = firstDifference(page, committed, ['built', 'committed']);
    if (difference) {
      console.error(`${path.relative(root, given.check)} is not the page web/ builds: ${difference}`);
      console.error('run: tools/update-goldens page');
      process.exit(1);
    }
    console.log(`${path.relative(root, given.check)} is the page web/ builds (${Buffer.byteLength(page)} bytes)`);
  } else {
    mkdirSync(path.dirname(given.out), { recursive: true });
    writeFileSync(given.out, page);
  }
}
