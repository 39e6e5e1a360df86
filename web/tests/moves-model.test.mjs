// A step's moves (web/moves.js) in node, on traces the native program
// writes: played on the state before each step, the moves end on the
// engine's state after it, whatever the trace listed or only tallied, and
// each move is one link, one block copy or one slot. Run by CTest
// (web.moves-model) with the browser tests.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { after, movesOf } from '../moves.js';
import { TraceModel } from '../trace-model.js';
import { nativeTrace } from './page-engine.mjs';

function model(script) {
  const { facts, steps } = nativeTrace(script);
  const m = new TraceModel(facts);
  for (const step of steps) m.add(step);
  return m;
}

const ids = (state) => state.blocks.map((block) => block.id);

describe("a step's moves", () => {
  // Rotations listed whole and rotations mostly tallied (a thousand-block
  // queue), around a block added or discarded at either end.
  const scripts = ['demo\n', 'push_back 0..9\npush_front 1\npop_front\npop_back\nget 3\n',
    'push_back 0..9999\nget 5000\npush_front 3\npop_back 2\nset 9000 1\npop_front 11\npush_back 1..20\n'];

  test('played on the state before, the queue ends in the order the engine reports, every block home', () => {
    for (const script of scripts) {
      const trace = model(script);
      let rotations = 0;
      for (let n = 1; n <= trace.length; n++) {
        const record = trace.record(n, 'queue');
        const before = ids(trace.stateBefore(n, 'queue'));
        const total = movesOf(record).length;
        const end = after(record, total, before);
        const state = trace.stateAt(n, 'queue');
        if (end.queue === null) continue;
        rotations += 1;
        assert.deepEqual(end.queue, ids(state), `${script} step ${n}`);
        assert.deepEqual(end.scratch, [], `${script} step ${n}`);
        assert.equal(end.copies, record.cost.block_copies, `${script} step ${n}`);
        // On the way no block is lost or doubled, and a copy is a move.
        let copies = 0;
        for (let m = 0; m <= total; m++) {
          const mid = after(record, m, before);
          const all = [...mid.queue, ...mid.scratch].sort((a, b) => a - b);
          assert.equal(new Set(all).size, all.length, `${script} step ${n} move ${m}: a block twice`);
          assert.ok(mid.copies === copies || mid.copies === copies + 1 || mid.current?.[0] === 'tally', `${script} step ${n} move ${m}`);
          copies = mid.copies;
        }
      }
      assert.ok(rotations > 0, script);
    }
  });

  test("the list's walk lights one link a move, and its links and tallies add up to the blocks walked", () => {
    for (const script of scripts) {
      const trace = model(script);
      for (let n = 1; n <= trace.length; n++) {
        const record = trace.record(n, 'list');
        const total = movesOf(record).length;
        for (let m = 1; m <= total; m++) {
          const [was, now] = [after(record, m - 1), after(record, m)];
          const kind = now.current[0];
          assert.equal(now.walked.length - was.walked.length, kind === 'link' ? 1 : 0, `step ${n} move ${m}`);
          if (kind !== 'link' && kind !== 'tally') assert.equal(now.walks, was.walks);
        }
        assert.equal(after(record, total).walks, record.cost?.blocks_walked ?? 0, `${script} step ${n}`);
      }
    }
  });

  test('the events applied after m moves end at the m-th move, with what comes with it', () => {
    const record = { events: [['out', 0], ['added', 1, 'first'], ['renumbered', 1], ['back', 0], ['written', 1, 9, 2]] };
    assert.deepEqual(movesOf(record), [0, 1, 3, 4]);
    const cases = [[0, 0, [0], []], [1, 1, [], [0]], [2, 3, [1], [0]], [3, 4, [1, 0], []], [4, 5, [1, 0], []]];
    for (const [m, events, queue, scratch] of cases) {
      const state = after(record, m, [0]);
      assert.equal(state.events.length, events, `move ${m}`);
      assert.deepEqual([state.queue, state.scratch], [queue, scratch], `move ${m}`);
    }
  });
});
