// The page's engine (emscripten's single-file engine.js) run in node, as
// the page's worker runs it: web/build.mjs runs the demonstration with it
// when it builds the page, and the tests get the raw trace the worker
// receives from it.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

// The engine module made from its text, with a handler of its chunks;
// `wasmBinary`, its WebAssembly's bytes where its text does not carry them.
export async function loadEngine(text, filename, wasmBinary = undefined) {
  const module = { exports: {} };
  new Function('module', 'exports', 'require', '__filename', '__dirname', text)(
    module, module.exports, require, filename, '.');
  const chunks = [];
  const instance = await module.exports({ onSteps: (chunk) => chunks.push(chunk), ...(wasmBinary && { wasmBinary }) });
  return { instance, chunks };
}

// Calls an entry point as the page's worker does: the script's UTF-8 bytes
// and their length, on the stores named. Returns the entry's answer and the
// text it streamed.
export function callEngine({ instance, chunks }, name, script, stores = 'all') {
  chunks.length = 0;
  const bytes = new TextEncoder().encode(script);
  const at = instance._malloc(Math.max(1, bytes.length));
  try {
    instance.HEAPU8.set(bytes, at);
    const result = instance.ccall(name, 'string', ['number', 'number', 'string'], [at, bytes.length, stores]);
    return { result, streamed: chunks.join('') };
  } finally {
    instance._free(at);
  }
}
