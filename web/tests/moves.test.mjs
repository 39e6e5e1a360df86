// The explorer page in a real browser, a step's moves one by one: the page
// CTest builds from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs
// each such file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, assertStayedHome, text, where, until, axeFinds, nativeSteps, own, all, attr, choose, click, count, setChecked, texts } from './page-helpers.mjs';

usingBrowser();

// The moves of a store's record: its events but the renumbering that goes
// with a block added or discarded.
const movesOf = (record) => (record.events ?? []).filter(([kind]) => kind !== 'renumbered');
const scratch = (page) => all(page, '[data-store="queue"] [data-in-scratch]', (blocks) => blocks.map((b) => Number(b.dataset.id)));
const walked = (page) => count(page, '[data-store="list"] [data-link][data-walked]');
const hashMove = (page) => page.evaluate(() => new URLSearchParams(location.hash.slice(1)).get('move'));
// Each store's blocks as drawn: identity and slots, in order.
const drawn = (page) => all(page, '[data-store] [data-block]', (blocks) => blocks.map((b) =>
  `${b.closest('[data-store]').dataset.store} ${b.dataset.block}/${b.dataset.id}: ${[...b.querySelectorAll('[data-slot]')].map((s) => s.textContent).join(' ')}`));

describe("a step's moves, one by one", () => {
  // Step 50 of the demonstration is get 26, block 3 of five: the list walks
  // three links, the queue rotates all five blocks out and back.
  const ops = nativeSteps('demo\n');
  const { list, queue } = ops[49].stores;

  test('at get 26 the scratch queue fills and empties a block a move, the walk lights a link a move', async () => {
    const total = Math.max(movesOf(list).length, movesOf(queue).length);
    const { page, seen } = await open(browser, '#step=50&move=0');
    const inScratch = [];
    const expected = [];
    for (let m = 0; m <= total; m++) {
      if (m > 0) await page.keyboard.press('.');
      assert.equal(await text(page, '#moves'), `moves: ${m} of ${total}`);
      // The blocks in the scratch queue after m moves, from the records.
      const waiting = [];
      for (const [kind, id] of movesOf(queue).slice(0, m)) {
        if (kind === 'out') waiting.push(id); else if (kind === 'back') waiting.shift();
      }
      inScratch.push((await scratch(page)).join(','));
      expected.push(waiting.join(','));
      const links = movesOf(list).slice(0, m).filter(([kind]) => kind === 'link').length;
      assert.equal(await walked(page), links, `move ${m}`);
      assert.equal(await count(page, '[data-move]') > 0, m > 0, `move ${m}: the move is marked`);
      // Marked to be seen: in the move's own outline, whatever else the
      // element is (a slot read has its own ring).
      const outlines = await all(page, '[data-move]', (nodes) => nodes.map((node) => {
        const style = getComputedStyle(node);
        return `${node.closest('[data-store]').dataset.store}: ${style.outlineStyle} ${style.outlineColor}`;
      }));
      for (const outline of outlines) assert.match(outline, /: solid rgb\(180, 83, 9\)$/, `move ${m}`);
      // Each move asked for is said: each store's m-th move, its blocks
      // named by the numbers drawn on them.
      if (m > 0 && m < total) {
        const said = await text(page, '#announce');
        assert.equal(said, await text(page, '#move-words'));
        const number = (store, id) => attr(page, `[data-store="${store}"] [data-block][data-id="${id}"]`, 'data-block');
        const [lk, la, lb] = movesOf(list)[m - 1] ?? [];
        if (lk === 'link') assert.ok(said.includes(`list: follows the link from block ${await number('list', la)} to block ${await number('list', lb)}`), said);
        const [qk, qa] = movesOf(queue)[m - 1] ?? [];
        const copies = movesOf(queue).slice(0, m).filter(([kind]) => kind === 'out' || kind === 'back').length;
        if (qk === 'out' || qk === 'back') {
          assert.ok(said.includes(`queue: block ${await number('queue', qa)} ${qk === 'out' ? 'leaves the front' : 'comes back'}`), said);
          assert.ok(said.includes(`(copy ${copies})`), said);
        }
      }
      // The address follows the move shown (a moment later).
      if (m < total) await until(page, (k) => new URLSearchParams(location.hash.slice(1)).get('move') === String(k), m);
    }
    await until(page, () => !location.hash.includes('move='));
    assert.equal(await hashMove(page), null, 'the step whole, no move in the address');
    assert.deepEqual(inScratch, expected);
    assert.ok(Math.max(...inScratch.map((ids) => ids.split(',').length)) === 5, 'every block waits in the scratch queue at once');
    assertStayedHome(seen);
  });

  test('a walk through blocks left out counts its links there, one a move', async () => {
    const script = 'push_back 0..199\nget 155\n';
    const record = nativeSteps(script)[200].stores.list;
    const links = movesOf(record).filter(([kind]) => kind === 'link').length;
    const { page, seen } = await open(browser, `#${new URLSearchParams({ script, step: '201', move: '0' })}`);
    for (let m = 0; m <= links; m++) {
      if (m > 0) await page.keyboard.press('.');
      const lit = await walked(page);
      const inGaps = (await texts(page, '[data-store="list"] .gap'))
        .reduce((sum, words) => sum + Number(words.match(/(\d+) links? walked/)?.[1] ?? 0), 0);
      assert.equal(lit + inGaps, m, `move ${m}: ${lit} links lit and ${inGaps} walked among the blocks left out`);
    }
    assert.ok(links > 12, 'the walk passes blocks left out');
    assertStayedHome(seen);
  });

  test('#step=N&move=M restores the moment, and a step taken mid-move lands on the state the engine reports', async () => {
    const whole = await open(browser, '#step=51');
    const after = await drawn(whole.page);
    const at50 = await open(browser, '#step=50');
    const whole50 = await drawn(at50.page);
    const { page, seen } = await open(browser, '#step=50&move=7');
    // After five moves out and two back, blocks 2, 3 and 4 of the queue wait.
    const waiting = movesOf(queue).filter(([kind]) => kind === 'out').slice(2).map(([, id]) => id);
    assert.deepEqual(await scratch(page), waiting);
    assert.equal(await walked(page), 3, 'the list has made its moves: it shows its last');
    assert.equal(await text(page, '[data-store="queue"] [data-copies-so-far]'), ' (copies so far: 7 of 10)');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await drawn(page), after, 'the next step, whole');
    assert.deepEqual(await scratch(page), []);
    await until(page, () => !location.hash.includes('move='));
    // Back, and the step's last move is the step whole.
    await page.keyboard.press(',');
    await page.keyboard.press('.');
    assert.deepEqual(await drawn(page), after);
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await drawn(page), whole50);
    assertStayedHome(seen);
  });

  test('play shows each step its moves in turn; with motion off or reduced, each step whole', async () => {
    for (const [still, how] of [[false, 'motion'], [true, 'switch'], [true, 'reduced']]) {
      const { page, seen } = await open(browser, '#step=49', { width: 1280, height: 720 }, async (p) => {
        if (how === 'reduced') await p.emulateMedia({ reducedMotion: 'reduce' });
      });
      if (how === 'switch') await setChecked(page, '#motion', false);
      await choose(page, '#speed', '1');
      // Every readout the play shows, until step 51.
      await page.evaluate(() => {
        window.readouts = [];
        new MutationObserver(() => window.readouts.push(document.getElementById('moves').textContent))
          .observe(document.getElementById('moves'), { childList: true, characterData: true, subtree: true });
      });
      // On playwright's clock, paused: two beats at a step a second take no
      // time here, and every frame of the moves between them is drawn.
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      await page.evaluate(() => document.getElementById('play').click());
      await page.clock.runFor(2000);
      assert.match(await where(page), /^Step 51 /, how);
      await page.evaluate(() => document.getElementById('play').click());
      const readouts = await page.evaluate(() => window.readouts);
      const mid = readouts.filter((r) => { const [, m, of] = r.match(/(\d+) of (\d+)/); return m !== of; });
      if (still) assert.deepEqual(mid, [], how);
      else assert.ok(mid.length >= 3, `the moves of step 50 were played: ${readouts}`);
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('play keeps its rate: a beat missed is made up by a step more, one a stall, never past a refused line', async () => {
    // On playwright's clock, paused: a stall is the clock jumped forward,
    // which fires play's timer once however many beats it spans.
    const refused = 'push_back 1\npush_back 2\nnot_a_command\npush_back 3\npush_back 4\n';
    const cases = [
      // [link, jumps of the clock in periods, the step after each]
      ['#step=0', [1, 2, 1], [1, 3, 4]],          // a beat missed, made up
      ['#step=0', [1, 10, 1], [1, 3, 4]],         // a long stall: its last beat only
      [own(refused, 1), [1, 2], [2, 3]],            // step 3 follows the refused line: play stops there
    ];
    for (const [hash, jumps, steps] of cases) {
      // The clock comes after the load (a run draws on frames) and stays
      // with the tab's context: the tab is closed, not handed on.
      const { page } = await open(browser, hash);
      await setChecked(page, '#motion', false);
      await choose(page, '#speed', '10');
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      await page.evaluate(() => document.getElementById('play').click());
      const seen = [];
      for (const periods of jumps) {
        if (periods === 1) await page.clock.runFor(100); else await page.clock.fastForward(100 * periods);
        seen.push(Number(await page.evaluate(() => document.getElementById('seek').value)));
      }
      assert.deepEqual(seen, steps, `${hash}: ${jumps}`);
      await page.close();
    }
  });

  test('axe-core finds nothing mid-move, at desktop and phone widths', async () => {
    for (const [width, height] of [[1280, 720], [390, 844]]) {
      const { page, seen } = await open(browser, '#step=50&move=6', { width, height });
      if (width < 700) await click(page, '#store-tabs [data-tab="queue"]');
      assert.ok((await scratch(page)).length > 0);
      assert.deepEqual(await axeFinds(page), [], `at ${width}px`);
      assertStayedHome(seen);
      await release(page);
    }
  });
});

describe("the ring's growth, a pointer a move", () => {
  test('the old array holds each block it pointed to, and its pointers go over one by one, in order', async () => {
    // push_front 0..40: its fifth block grows the ring's pointer array from
    // 4 slots, start wrapped round, to 8.
    const script = 'push_front 0..40\n';
    const steps = nativeSteps(script);
    const n = steps.length;
    assert.ok(steps[n - 1].stores.ring.events.some(([kind]) => kind === 'grown'), 'the last step grows the array');
    const moves = movesOf(steps[n - 1].stores.ring);
    const grown = moves.findIndex(([kind]) => kind === 'grown') + 1;
    const copies = moves.filter(([kind]) => kind === 'copied');
    assert.ok(copies.length >= 2);
    const { page, seen } = await open(browser, `#${new URLSearchParams({ script, step: String(n), move: String(grown) })}`);
    const ring = '[data-store="ring"]';
    for (let made = 0; made <= copies.length; made++) {
      if (made > 0) await page.keyboard.press('.');
      const old = await all(page, `${ring} [data-old-slot]`, (cells) => cells.map((c) => [Number(c.dataset.oldSlot), Number(c.dataset.pointsTo)]));
      assert.deepEqual(old, copies.map(([, id, from]) => [from, id]).sort((a, b) => a[0] - b[0]), `after ${made} copies`);
      // The new array: the pointers copied so far, each at its new slot.
      const used = await all(page, `${ring} [data-ptr-slot].used`, (cells) => cells.map((c) => Number(c.dataset.ptrSlot)));
      assert.deepEqual(used, copies.slice(0, made).map(([, , , to]) => to).sort((a, b) => a - b), `after ${made} copies`);
      if (made > 0) assert.equal(await attr(page, `${ring} [data-move]`, 'data-ptr-slot'), String(copies[made - 1][3]));
    }
    assertStayedHome(seen);
  });
});
