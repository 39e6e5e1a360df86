// The page's own engine, run in node: the text inlined in the page under
// test (the engine is built for web, worker and node).
// This is how the tests get the raw trace the page's worker receives, with
// nothing in the shipped page made for them. Also: what the native program
// writes, the reference for both.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { callEngine, loadEngine } from '../node-engine.mjs';
import { PAGE } from './browser.mjs';

let engine = null;

// The text of one of the page's <script type="text/plain" id=...> elements.
export function inlined(id) {
  const html = readFileSync(PAGE, 'utf8');
  const start = html.indexOf(`<script type="text/plain" id="${id}">`);
  assert.ok(start >= 0, `the page has no ${id}`);
  const from = html.indexOf('>', start) + 1;
  return html.slice(from, html.indexOf('</script>', from));
}

// A packed element (gzip, then base64), unpacked: its bytes.
const unpackedBytes = (id) => gunzipSync(Buffer.from(inlined(id), 'base64'));

// The page's engine as its worker starts it, from the script and the
// WebAssembly the page carries apart; started once a file.
export async function pageEngine() {
  engine ??= await loadEngine(unpackedBytes('engine-packed').toString('utf8'), PAGE, unpackedBytes('wasm-packed'));
  return engine;
}

async function call(name, script) {
  return callEngine(await pageEngine(), name, script);
}

// What the page's worker receives for a script: the text handed over in
// chunks (a header line, then a step a line), and the refusal or "".
export async function pageStream(script) {
  const { result, streamed } = await call('explore_stream', script);
  return { text: streamed, refusal: result };
}

// The whole trace from the page's engine, as deque-explore --json writes it:
// the streamed header and steps, put in one document.
export async function pageJson(script) {
  const { text } = await pageStream(script);
  const [header, ...steps] = text.trimEnd().split('\n');
  return `${header.slice(0, -1)},"steps":[\n${steps.join(',\n')}\n]}\n`;
}

// What the native program writes for `deque-explore --json`.
export function nativeJson(script) {
  const program = process.env.DEQUE_EXPLORE;
  assert.ok(program, 'set DEQUE_EXPLORE to the deque-explore program (CTest does)');
  try {
    return execFileSync(program, ['--json', '--store', 'all'], { input: script, maxBuffer: 1 << 30, stdio: 'pipe' }).toString();
  } catch (failed) {
    if (failed.status !== 1) throw failed;
    return failed.stdout.toString();  // a script with an error exits 1
  }
}

// The native trace, parsed: {facts, steps}, each store's record resolved
// (a string names the store whose record it repeats).
export function nativeTrace(script) {
  const { steps, ...facts } = JSON.parse(nativeJson(script));
  for (const step of steps) {
    for (const [name, record] of Object.entries(step.stores)) {
      if (typeof record === 'string') step.stores[name] = step.stores[record];
    }
  }
  return { facts, steps };
}
