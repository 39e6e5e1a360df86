// The page's engine, in a worker: it runs one script at a time and posts its
// step records in chunks as the engine makes them, so that the page stays
// responsive and can draw the first steps while the rest run. A script the
// engine fails on ends this worker's use: the page starts a fresh one.
'use strict';

let current = 0;  // the run whose steps are being made

// A chunk of step records, a JSON object a line, goes to the page twice: as
// the records' own text, which the page parses only for the step it draws,
// and as what the page needs of every step (its line, costs and output),
// parsed here so that the page's thread does not have to.
function handOver(text) {
  let records = text.split('\n').filter((line) => line !== '');
  if (records.length > 0 && records[0].startsWith('{"version"')) {
    postMessage({ type: 'facts', id: current, facts: JSON.parse(records[0]) });
    records = records.slice(1);
    if (records.length === 0) return;
  }
  const steps = records.map((record) => {
    const s = JSON.parse(record);
    const summary = { line: s.line, command: s.command, operation: s.operation, error: s.error, cost: {}, output: {} };
    for (const [store, r] of Object.entries(s.stores)) {
      summary.cost[store] = { blocks_walked: r.cost.blocks_walked, block_copies: r.cost.block_copies };
      summary.output[store] = r.output;
    }
    return summary;
  });
  postMessage({ type: 'steps', id: current, steps, records });
}

const started = createExplorer({ onSteps: handOver });  // eslint-disable-line no-undef
started.then((engine) => postMessage({ type: 'ready', help: engine.ccall('explore_help', 'string', [], []) }),
  (error) => postMessage({ type: 'unavailable', message: String(error) }));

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

onmessage = async ({ data }) => {
  let engine;
  try {
    engine = await started;
  } catch {
    return;  // said once, when it failed
  }
  current = data.id;
  try {
    if (data.raw) {
      postMessage({ type: 'raw', id: data.id, text: call(engine, 'explore_run', data.script, data.stores) });
    } else {
      const refusal = call(engine, 'explore_stream', data.script, data.stores);
      postMessage({ type: 'done', id: data.id, refusal });
    }
  } catch (error) {
    postMessage({ type: 'failed', id: data.id, message: String(error) });
  }
};
