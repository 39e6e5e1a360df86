// The page's engine, in a worker: it runs one script at a time and posts
// its trace in chunks as the engine writes it, so that the page stays
// responsive and can draw the first steps while the rest run. The chunks go
// to the page as the engine's text, which the page parses, once: text
// crosses to the page's thread at the cost of a copy, and parsing it there
// costs the page less than receiving the same steps as objects would. A
// script the engine fails on ends this worker's use: the page starts a
// fresh one.
//
// Messages to the page: {type: 'ready', help}, {type: 'unavailable',
// message}, and for run `id`: {type: 'trace', id, text} (lines of the trace:
// the header first, then a step a line), {type: 'done', id, refusal} and
// {type: 'failed', id, message}.
'use strict';

let current = 0;  // the run whose trace is being written

function handOver(text) {
  postMessage({ type: 'trace', id: current, text });
}

// The engine, started by the page's first message, {type: 'wasm', wasm}:
// its WebAssembly's bytes, which its script does not carry.
let started = null;
function start(wasm) {
  // Where the engine cannot start (no WebAssembly), it throws at once.
  try {
    started = createExplorer({ onSteps: handOver, wasmBinary: wasm });  // eslint-disable-line no-undef
  } catch (error) {
    started = Promise.reject(error);
  }
  started.then((engine) => postMessage({ type: 'ready', help: engine.ccall('explore_help', 'string', [], []) }),
    (error) => postMessage({ type: 'unavailable', message: String(error) }));
}

// The script goes into the engine's heap as UTF-8 bytes with its length:
// a NUL or any other character reaches the interpreter as it is.
function call(engine, name, script, stores) {
  const bytes = new TextEncoder().encode(script);
  const at = engine._malloc(Math.max(1, bytes.length));
  try {
    engine.HEAPU8.set(bytes, at);
    return engine.ccall(name, 'string', ['number', 'number', 'string'], [at, bytes.length, stores]);
  } finally {
    engine._free(at);
  }
}

// {id, script}: runs the script on every store the engine has; with
// `lesson`, as a lesson (explore_lesson_stream), and with `script` null,
// the built-in lesson, or with `practice` the practice lesson of that
// seed, whose text is posted first: {type: 'lesson-text', id, text}.
// {type: 'demo-script'}: answers {type: 'demo-script', text}, the
// demonstration as the commands the interpreter takes.
onmessage = async ({ data }) => {
  if (data.type === 'wasm') {
    start(data.wasm);
    return;
  }
  let engine;
  try {
    engine = await started;
  } catch {
    return;  // said once, when it failed
  }
  if (data.type === 'demo-script') {
    postMessage({ type: 'demo-script', text: engine.ccall('explore_demo_script', 'string', [], []) });
    return;
  }
  current = data.id;
  try {
    let { script } = data;
    if (script === null) {
      script = data.practice === undefined || data.practice === null
        ? engine.ccall('explore_demo_lesson', 'string', [], [])
        : engine.ccall('explore_practice_lesson', 'string', ['number'], [data.practice]);
      postMessage({ type: 'lesson-text', id: data.id, text: script });
    }
    const refusal = call(engine, data.lesson ? 'explore_lesson_stream' : 'explore_stream', script, data.stores || 'all');
    postMessage({ type: 'done', id: data.id, refusal });
  } catch (error) {
    postMessage({ type: 'failed', id: data.id, message: String(error) });
  }
};
