// The explorer page in a real browser, the jumps, the position arithmetic, the legend: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, follow, focused, own, assertStayedHome, text, where, until, axeFinds, nativeSteps, stepLine, all, attr, choose, click, count, disabled, fill, focus, one, setChecked, shown, texts, value } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

describe('the jumps, the position arithmetic, the legend', () => {

  const jump = (kind, dir) => `button[data-jump="${kind}"][data-dir="${dir}"]`;

  const hasEvent = (step, kinds, name = null) => Object.entries(step.stores)
    .some(([store, record]) => (name === null || store === name) && (record.events ?? []).some(([kind]) => kinds.includes(kind)));

  test('a stage, and the next and previous block-discarded or rotating step, are where the records say, by keyboard', async () => {
    const ops = nativeSteps('demo\n');
    const { page, seen } = await open(browser, '#step=0');
    const stages = ops.flatMap((s, i) => (s.stage === undefined ? [] : [[s.stage, i + 1]]));
    assert.equal(stages.length, 9);
    assert.deepEqual(await texts(page, '#stage-jump option'),
      ['outside the stages', ...stages.map(([name, n]) => `${name} (from step ${n})`)]);
    for (const [name, n] of [stages[6], stages[1], stages[8]]) {
      await choose(page, '#stage-jump', { label: `${name} (from step ${n})` });
      assert.match(await where(page), new RegExp(`^Step ${n} of`), name);
    }
    await page.keyboard.press('ArrowRight');
    assert.equal(await value(page, '#stage-jump'), '8', 'the list follows the stage shown');
    // Each kind, from the step after the first in the trace: forward with
    // Enter on the focused button to its last, back with Space to its first.
    const kinds = [['discarded', (s) => hasEvent(s, ['discarded'])], ['rotated', (s) => hasEvent(s, ['out', 'back'], 'queue')],
      ['added', (s) => hasEvent(s, ['added'])]];
    for (const [kind, is] of kinds) {
      const expected = ops.flatMap((s, i) => (is(s) ? [i + 1] : []));
      assert.ok(expected.length >= 3, kind);
      await fill(page, '#seek', '0');
      await focus(page, jump(kind, 'next'));
      for (const n of expected) {
        await page.keyboard.press('Enter');
        assert.match(await where(page), new RegExp(`^Step ${n} of`), `next ${kind}`);
      }
      assert.ok(await disabled(page, jump(kind, 'next')), `no ${kind} after the last`);
      assert.match(await text(page, jump(kind, 'next')), /none after this step/);
      assert.equal(await page.evaluate(() => document.activeElement.dataset.dir), 'back', 'focus went the other way');
      for (const n of expected.slice(0, -1).reverse()) {
        await page.keyboard.press(' ');
        assert.match(await where(page), new RegExp(`^Step ${n} of`), `previous ${kind}`);
      }
      assert.ok(await disabled(page, jump(kind, 'back')));
      assert.match(await text(page, jump(kind, 'back')), /none before this step/);
    }
    // Predict mode asks whether the next step adds or discards a block:
    // the jumps, which would tell, are put away until it ends.
    await click(page, '#predict-mode');
    assert.ok(!(await shown(page, '.jumps')), 'no jumps in predict mode');
    await click(page, '#predict-mode');
    assert.ok(await shown(page, '.jumps'));
    assertStayedHome(seen);
  });

  test('a run with no stages and no rotation says so on its jumps', async () => {
    const { page, seen } = await open(browser, own('push_back 1..3\nfront\n', 2));
    assert.ok(await disabled(page, '#stage-jump'));
    assert.equal(await texts(page, '#stage-jump option').then((t) => t.join()), 'no stages in this run');
    for (const dir of ['back', 'next']) {
      assert.ok(await disabled(page, jump('rotated', dir)));
      assert.ok(await disabled(page, jump('discarded', dir)));
    }
    assert.equal(await text(page, '[data-jump="rotated"] .jump-count'), '(none)');
    assert.ok(!(await disabled(page, jump('added', 'back'))), 'step 1 added the block');
    assertStayedHome(seen);
  });

  test('the position arithmetic names the slot reached, and how each store reached its block, at both widths', async () => {
    // [script, step, position]: reads and writes in and beyond block 0,
    // and the pushes' writes at either end.
    const cases = [['push_back 0..49\nget 35\n', 51, 35], ['push_back 0..49\nget 3\n', 51, 3],
      ['push_back 0..109\nset 95 7\n', 111, 95], ['push_back 0..29\npush_front 5\n', 31, 0], ['push_back 0..29\n', 30, 29]];
    for (const width of [1280, 390]) {
      const { page, seen } = await open(browser, '#step=0', { width, height: 844 });
      for (const [script, n, position] of cases) {
        const steps = nativeSteps(script);
        const step = steps[n - 1];
        await follow(page, own(script, n), stepLine(steps, n));
        for (const store of ['list', 'queue', 'ring']) {
          const panel = `[data-store="${store}"]`;
          if (width < 700) await click(page, `#store-tabs [data-tab="${store}"]`);
          const reached = `${panel} [data-reached]`;
          assert.equal(await count(page, reached), 1, `${script} ${store}`);
          const slot = Number(await attr(page, reached, 'data-slot'));
          const block = Number(await one(page, reached, (cell) => cell.closest('[data-block]').dataset.block));
          const head = step.counters[store].head_pos;
          const row = block * 10 + slot;
          assert.equal(row, position + head, `${script} ${store}: the picture's slot is the operation's position`);
          const caption = await text(page, `${panel} [data-arithmetic]`);
          assert.ok(caption.startsWith(`position ${position} \u2192 row slot ${position} + head_pos ${head} = ${row} \u2192 ` +
            `block ${row} / 10 = ${block}, slot ${row} % 10 = ${slot}; `), `${store}: ${caption}`);
          // Marked alike: the slot's number above it, and its block's label.
          assert.deepEqual(await texts(page, `${panel} [data-block="${block}"] .slot-numbers .aimed`), [String(slot)]);
          assert.equal(await count(page, `${panel} .slot-numbers .aimed`), 1);
          const { cost } = step.stores[store];
          if (store === 'list' && cost?.blocks_walked) assert.match(caption, new RegExp(`walks ${cost.blocks_walked} links? to reach block ${block}`));
          if (store === 'list' && !cost?.blocks_walked) assert.match(caption, /reached directly, no link walked/);
          if (store === 'queue' && cost?.block_copies) assert.match(caption, new RegExp(`: ${cost.block_copies} block copies`));
          if (store === 'ring') {
            const pointer = await attr(page, `${panel} [data-reached-pointer]`, 'data-ptr-slot');
            assert.match(caption, new RegExp(`block ${block}'s pointer at slot .* = ${pointer} `));
          }
          const fits = await one(page, `${panel} [data-arithmetic]`, (p) => p.scrollWidth <= p.clientWidth &&
            p.getBoundingClientRect().right <= p.closest('[data-store]').getBoundingClientRect().right);
          assert.ok(fits, `${store} at ${width}px: the arithmetic fits its panel`);
        }
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `${width}px: the page is ${overflow}px too wide`);
      }
      assertStayedHome(seen);
      await release(page);
    }
  });

  test("the legend's marks look as the panels' do, its glossary covers the trace's counters and costs, and axe finds nothing", async () => {
    // Step 27 reads beyond block 0 (a walk, a rotation, a pointer used);
    // step 33 discards the last block (a ghost).
    const script = 'push_back 0..25\nget 15\npop_back 6\n';
    const { facts } = nativeTrace(script);
    const { page, seen } = await open(browser, own(script, 27));
    await setChecked(page, '#motion', false);  // computed styles at rest
    await click(page, '#legend summary');
    const terms = await all(page, '#legend [data-term]', (dts) => dts.map((dt) => dt.dataset.term));
    for (const name of [...facts.counters, ...facts.costs, 'row slot']) assert.ok(terms.includes(name), `the glossary explains ${name}`);
    // The first element `selector` matches, or with `:text("…")` the first
    // that holds that text.
    const look = (selector) => {
      const [css, holding = ''] = selector.split(/:text\("(.*)"\)$/);
      return all(page, css, (nodes, holding) => {
        const node = nodes.find((n) => n.textContent.includes(holding));
        const style = getComputedStyle(node);
        return ['backgroundColor', 'color', 'boxShadow', 'textDecorationLine', 'borderTopStyle', 'borderTopColor', 'borderTopWidth', 'fontWeight']
          .map((property) => `${property}: ${style[property]}`);
      }, holding);
    };
    // [step, the mark in a panel, the same mark in the legend]
    const marks = [[27, '[data-store="list"] .slot.read[data-reached]', '#legend .slot.read[data-reached]'],
      [27, '[data-store="list"] .link[data-walked]', '#legend .link.walked'],
      [27, '[data-store="list"] .link:not([data-walked])', '#legend .link:not(.walked)'],
      [27, '[data-store="queue"] .chip', '#legend .chip'],
      [27, '[data-store="ring"] .ptr[data-start]', '#legend .ptr[data-start]'],
      [27, '[data-store="ring"] .ptr[data-reached-pointer]', '#legend .ptr[data-reached-pointer]'],
      [27, '[data-store="ring"] .ptr.free', '#legend .ptr.free'],
      [27, '[data-store="list"] .slot-numbers .aimed', '#legend .slot-numbers .aimed'],
      [27, '[data-store="list"] .marker:text("\u25b2head")', '#legend .marker:text("\u25b2head")'],
      [28, '[data-store="list"] .slot.free.changed', '#legend .slot.free.changed'],
      [28, '[data-store="list"] [data-removed]', '#legend .leaving'],
      [28, '[data-store="list"] .counter.changed [data-counter]', '#legend .counter.changed [data-counter]'],
      [33, '[data-store="list"] [data-ghost] .slot.gone', '#legend .ghost .slot.gone'],
      [33, '[data-store="list"] [data-ghost] .slots', '#legend .ghost .slots']];
    for (const [n, inPanel, inLegend] of marks) {
      await fill(page, '#seek', String(n));
      assert.deepEqual(await look(inLegend), await look(inPanel), inLegend);
    }
    for (const [hash, width] of [[own(script, 0), 1280], ['#step=49', 390]]) {
      const opened = await open(browser, hash, { width, height: 844 });
      await click(opened.page, '#legend summary');
      assert.deepEqual(await axeFinds(opened.page), [], `${hash.slice(0, 30)} at ${width}px, the legend open`);
      assertStayedHome(opened.seen);
    }
    assertStayedHome(seen);
  });
});
