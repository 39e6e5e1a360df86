// The page's trace model (web/trace-model.js) in node, on traces the page's
// own engine writes: every store's state rebuilt from events alone equals
// the engine's checkpoints, a state reached by any path (forward, back, a
// jump) equals the one reached step by step, and the running totals and
// sentences are the trace's. Run by CTest (web.trace-model) with the
// browser tests.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { TraceModel } from '../trace-model.js';
import { nativeTrace, pageStream } from './page-engine.mjs';

// A seeded script of every kind of step, refusals included, kept short of
// long deques so that the engine writes checkpoints often (it writes one
// when a thousand steps have passed and at least as many as the deque has
// elements).
function randomScript(seed, lines) {
  let x = seed;
  const next = (n) => { x = (x * 1103515245 + 12345) % 2147483648; return x % n; };
  const out = [];
  let len = 0;
  for (let i = 0; i < lines; i++) {
    const k = 1 + next(25);
    const pick = next(100);
    if (pick < 22) { out.push(`push_back 1..${k}`); len += k; }
    else if (pick < 40) { out.push(`push_front ${-k}..-1`); len += k; }
    else if (pick < 55) { out.push(`pop_front ${k}`); len = Math.max(0, len - k); }
    else if (pick < 70) { out.push(`pop_back ${k}`); len = Math.max(0, len - k); }
    else if (pick < 80) out.push(`get ${next(len + 2)}`);
    else if (pick < 88) out.push(`set ${next(len + 2)} ${next(1000)}`);
    else if (pick < 92) out.push(['front', 'back', 'size', 'print'][next(4)]);
    else if (pick < 94) { out.push('reset'); len = 0; }
    else if (pick < 96) out.push('pop_front 100000');
    else if (len > 300) { out.push(`pop_front ${len - 100}`); len = 100; }
    else out.push('nonsense 1');
  }
  return out.join('\n') + '\n';
}

// The page's engine's stream, parsed as the worker parses it.
async function streamed(script) {
  const { text } = await pageStream(script);
  const [facts, ...steps] = text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
  return { facts, steps };
}

// A state as a checkpoint writes it, as plain data.
function asCheckpoint(state) {
  return JSON.parse(JSON.stringify({
    counters: state.counters,
    ...(Object.keys(state.layout).length ? { layout: state.layout } : {}),
    blocks: state.blocks.map((block) => {
      const used = block.slots.flatMap((value, slot) => (value === null ? [] : [slot]));
      const written = [block.id, used.length ? used[0] : 0, used.map((slot) => block.slots[slot])];
      return block.pointer === null ? written : [...written, block.pointer];
    }),
  }));
}
const everything = (state) => ({ ...asCheckpoint(state), before: state.before, totals: state.totals, used: state.used });

const scripts = [['the demonstration', 'demo\n'], ['a random script', randomScript(7, 900)],
  ['another random script', randomScript(2024, 900)]];

describe('the trace model', () => {
  for (const [name, script] of scripts) {
    test(`${name}: rebuilt from events alone, it meets every checkpoint`, async () => {
      const { facts, steps } = await streamed(script);
      const model = new TraceModel(facts);
      const checkpoints = [];  // [step, checkpoint by store]
      for (const step of steps) {
        const { checkpoint, ...rest } = structuredClone(step);
        model.add(rest);
        if (checkpoint) checkpoints.push([model.length, checkpoint]);
      }
      if (name !== 'the demonstration') assert.ok(checkpoints.length >= 2, `${checkpoints.length} checkpoints`);
      for (const [at, checkpoint] of checkpoints) {
        for (const store of model.names) {
          let expected = checkpoint[store];
          if (typeof expected === 'string') expected = checkpoint[expected];
          assert.deepEqual(asCheckpoint(model.stateAt(at, store)), expected, `${store} at step ${at}`);
        }
      }
    });
  }

  test('a state reached by a jump, back or forward equals the one reached step by step', async () => {
    const { facts, steps } = await streamed(randomScript(11, 2500));
    const model = new TraceModel(facts);
    steps.forEach((step) => model.add(step));
    const walked = new TraceModel(facts);
    steps.forEach((step) => walked.add(structuredClone(step)));
    // Step by step from the start: the reference.
    const reference = [];
    for (let n = 0; n <= walked.length; n++) {
      reference.push(walked.names.map((store) => JSON.stringify(everything(walked.stateAt(n, store)))));
    }
    let x = 5;
    const seeks = [model.length, 0, model.length - 1, 1];
    for (let i = 0; i < 300; i++) {
      x = (x * 48271) % 2147483647;
      const last = seeks[seeks.length - 1];
      seeks.push(i % 3 === 0 ? x % (model.length + 1) : Math.max(0, Math.min(model.length, last + (i % 3 === 1 ? 1 : -1))));
    }
    for (const n of seeks) {
      model.names.forEach((store, i) => {
        assert.equal(JSON.stringify(everything(model.stateAt(n, store))), reference[n][i], `${store} at step ${n}`);
      });
    }
  });

  test("running totals and sentences are the native program's", async () => {
    const script = randomScript(3, 400);
    const { facts, steps } = await streamed(script);
    const model = new TraceModel(facts);
    steps.forEach((step) => model.add(step));
    const native = nativeTrace(script).steps.filter((step) => step.error === undefined);
    assert.equal(model.length, native.length);
    // The text view prints each step's sentence: numbers resolved, it must
    // read as the native trace's own numbering does.
    const sentences = [];
    const totals = Object.fromEntries(model.names.map((store) => [store, facts.costs.map(() => 0)]));
    native.forEach((step, i) => {
      for (const store of model.names) {
        const record = step.stores[store];
        facts.costs.forEach((cost, c) => { totals[store][c] += record.cost?.[cost] ?? 0; });
        assert.deepEqual([...model.stateAt(i + 1, store).totals], totals[store], `${store} totals at step ${i + 1}`);
        if (typeof record.note === 'string' && !sentences.includes(record.note)) sentences.push(record.note);
        const sentence = typeof record.note === 'number' ? sentences[record.note] : record.note;
        assert.equal(model.note(model.record(i + 1, store)), sentence, `${store} sentence at step ${i + 1}`);
      }
    });
  });

  // The jump index against the native trace's costs, a second account of
  // the same steps: a step adds a block where some store counts one added,
  // and the queue rotates where it counts block copies.
  test('the jump index: each kind of step, and the nearest one either way from every step', async () => {
    const script = 'demo\n' + randomScript(19, 700) + 'reset\ndemo\n';
    const { facts, steps } = await streamed(script);
    const model = new TraceModel(facts);
    steps.forEach((step) => model.add(step));
    const native = nativeTrace(script).steps.filter((step) => step.error === undefined);
    const costs = (step, cost) => Object.values(step.stores).some((record) => (record.cost?.[cost] ?? 0) > 0);
    const expected = { added: [], discarded: [], rotated: [] };
    const stageOf = [-1];
    const stages = [];
    native.forEach((step, i) => {
      const n = i + 1;
      if (costs(step, 'blocks_added')) expected.added.push(n);
      if (costs(step, 'blocks_discarded')) expected.discarded.push(n);
      if ((step.stores.queue.cost?.block_copies ?? 0) > 0) expected.rotated.push(n);
      if (step.stage !== undefined) stages.push({ name: step.stage, step: n, line: step.line });
      const last = stages.length - 1;
      stageOf.push(last >= 0 && stages[last].line === step.line ? last : -1);
    });
    assert.deepEqual(model.marked, expected);
    assert.deepEqual(model.stages, stages);
    assert.equal(stages.length, 18, 'two runs of the demonstration\'s nine stages');
    for (const kind of Object.keys(expected)) {
      assert.ok(expected[kind].length > 3, kind);
      for (let n = 0; n <= model.length; n++) {
        assert.equal(model.nearest(kind, n), expected[kind].find((m) => m > n) ?? 0, `next ${kind} after ${n}`);
        assert.equal(model.nearest(kind, n, true), expected[kind].findLast((m) => m < n) ?? 0, `previous ${kind} before ${n}`);
      }
    }
    for (let n = 1; n <= model.length; n++) assert.equal(model.stageOf(n), stageOf[n], `the stage of step ${n}`);
  });
});
