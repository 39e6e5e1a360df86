// The explorer page in a real browser, the mechanics drawn from the records: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, follow, own, assertStayedHome, assertSameText, text, where, nativeSteps, stepLine, all, attr, bounds, choose, click, count, fill, one, shown, texts, until } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

describe('the mechanics drawn from the records', () => {


  // Up to twelve blocks are drawn whole; beyond, the first three, the last
  // three and any block the step reached, with the rest counted, and in the
  // list the links walked among them.
  test('a long deque is drawn as its ends, the blocks the step reached and gaps', async () => {
    const gap = (n, walked = 0) => `\u2026 ${n} full block${n === 1 ? '' : 's'}${walked ? ` \u00b7 ${walked} links walked` : ''} \u2026`;
    // [script, blocks drawn, gaps, the list's gaps]
    const cases = [
      ['push_back 0..119\n', 12, [], []],
      ['push_back 0..129\nget 45\n', 7, [gap(1), gap(5)], [gap(1, 2), gap(5)]],
      ['push_back 0..129\nset 80 1\n', 7, [gap(5), gap(1)], [gap(5, 6), gap(1)]],
      ['push_back 0..9999\n', 6, [gap(994)], [gap(994)]],
    ];
    const { facts } = nativeTrace('size\n');
    const { page, seen } = await open(browser, '#step=0');
    for (const [script, drawn, gaps, listGaps] of cases) {
      const steps = nativeSteps(script);
      await follow(page, '#' + new URLSearchParams({ script, step: '100000' }), stepLine(steps, steps.length));
      for (const { name: store } of facts.stores) {
        const panel = `[data-store="${store}"]`;
        assert.equal(await count(page, `${panel} [data-block]`), drawn, `${script} on ${store}`);
        assert.deepEqual(await texts(page, `${panel} .gap`), store === 'list' ? listGaps : gaps, `${script} on ${store}`);
      }
    }
    assertStayedHome(seen);
  });

  test('a read walks the links it lit, and the queue rotates 2 x num_blocks copies', async () => {
    // [script, step, every link walked is drawn]: reads beyond the first
    // block, and one so long that the trace tallies most of its moves.
    const cases = [['push_back 0..49\nget 35\n', 51, true], ['push_back 0..49\nget 12\n', 51, true],
      ['push_back 0..109\nset 95 7\n', 111, true], ['push_back 0..1999\nget 1500\n', 2001, false]];
    const { page, seen } = await open(browser, '#step=0');
    for (const [script, n, whole] of cases) {
      const steps = nativeSteps(script);
      const { list, queue } = steps[n - 1].stores;
      await follow(page, own(script, n), stepLine(steps, n));
      const walked = list.cost.blocks_walked;
      assert.ok(walked > 0, script);
      assert.equal(await text(page, '[data-store="list"] [data-walk-count]'), String(walked), script);
      if (whole) {
        assert.equal(await count(page, '[data-store="list"] [data-link][data-walked]'), walked, script);
        const links = await count(page, '[data-store="list"] [data-link]');
        assert.equal(links, steps[n - 1].counters.list.num_blocks - 1, `${script}: a link between each two blocks`);
      }
      const blocks = steps[n - 1].counters.queue.num_blocks;
      assert.equal(queue.cost.block_copies, 2 * blocks);
      assert.equal(await text(page, '[data-store="queue"] [data-rotation-copies]'), String(2 * blocks), script);
      assert.equal(await count(page, '[data-store="list"] [data-reached]'), 1, `${script}: the slot reached`);
      const [, , slot, value] = list.events.find(([kind]) => kind === 'read' || kind === 'written');
      assert.equal(await text(page, `[data-store="list"] [data-reached][data-slot="${slot}"]`), String(value));
    }
    assertStayedHome(seen);
  });

  // A long rotation lists its first moves and tallies the rest: each row
  // counts both, and the rows add up to the step's block copies.
  test("a rotation's rows count its tallied moves: out and back add up to its copies", async () => {
    const cases = [['push_back 0..999\nget 500\n', 1001, true], ['demo\n', 37, false]];
    for (const [script, n, own] of cases) {
      const queue = nativeSteps(script)[n - 1].stores.queue;
      const moves = { out: 0, back: 0 };
      for (const [kind, way, many] of queue.events) {
        if (kind in moves) moves[kind] += 1;
        else if (kind === 'tally' && way in moves) moves[way] += many;
      }
      assert.ok(queue.events.some(([kind]) => kind === 'tally'), `${script}: some moves are tallied`);
      assert.equal(moves.out + moves.back, queue.cost.block_copies);
      const { page, seen } = await open(browser, own ? `#${new URLSearchParams({ script, step: String(n) })}` : `#step=${n}`);
      const drawn = await all(page, '[data-store="queue"] .rotation .chips', (rows) => rows.map((row) => ({
        moves: Number(row.dataset.moves),
        shown: row.querySelectorAll('.chip:not(.more)').length + Number((row.querySelector('.more')?.textContent ?? '0').replace(/\D/g, '')),
      })));
      assert.deepEqual(drawn, [{ moves: moves.out, shown: moves.out }, { moves: moves.back, shown: moves.back }], script);
      assert.equal(await text(page, '[data-store="queue"] [data-rotation-copies]'), String(queue.cost.block_copies));
      assertStayedHome(seen);
      await release(page);
    }
  });

  test('a popped value is shown leaving, a discarded block leaves a ghost, renumbering is said', async () => {
    const script = 'push_back 0..25\npop_back\npop_back 6\npop_front 12\n';
    const steps = nativeSteps(script);
    const { facts } = nativeTrace(script);
    const { page, seen } = await open(browser, own(script, 0));
    let ghosts = 0;
    let renumbered = 0;
    for (let n = 26; n <= steps.length; n++) {
      await fill(page, '#seek', String(n));
      for (const { name } of facts.stores) {
        const panel = `[data-store="${name}"]`;
        const events = steps[n - 1].stores[name].events ?? [];
        assert.deepEqual(await texts(page, `${panel} [data-removed]`),
          events.filter(([kind]) => kind === 'removed').map(([, , , value]) => String(value)), `${name} at ${n}`);
        const discarded = events.filter(([kind]) => kind === 'discarded').length;
        assert.equal(await count(page, `${panel} [data-ghost]`), discarded, `${name} at ${n}`);
        ghosts += discarded;
        const shift = events.some(([kind]) => kind === 'renumbered');
        assert.equal(await shown(page, `${panel} .renumbered`), shift, `${name} at ${n}`);
        renumbered += shift;
      }
    }
    assert.ok(ghosts >= 6 && renumbered >= 3, 'the script discards at both ends');
    assertStayedHome(seen);
  });

  test('INT_MIN and INT_MAX fit their slots at desktop and phone widths', async () => {
    const script = 'push_back -2147483648\npush_back 2147483647\npush_back -2147483648..-2147483641\npush_front -1000000\n';
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      const { page, seen } = await open(browser, own(script, 11), { width, height });
      for (const store of await all(page, '#store-tabs button', (tabs) => tabs.map((tab) => tab.dataset.tab))) {
        if (width < 700) await click(page, `#store-tabs [data-tab="${store}"]`);
        const bad = await all(page, `[data-store="${store}"] [data-block] .slot`, (slots) => slots.flatMap((slot) => {
          const box = slot.getBoundingClientRect();
          const row = slot.parentElement.getBoundingClientRect();
          const panel = slot.closest('[data-store]').getBoundingClientRect();
          const fits = slot.scrollWidth <= slot.clientWidth && box.left >= row.left - 0.5 && box.right <= row.right + 0.5 &&
            row.right <= panel.right + 0.5 && box.width > 0;
          return fits ? [] : [slot.textContent];
        }));
        assert.deepEqual(bad, [], `${store} at ${width}px`);
        assert.equal(await text(page, `[data-store="${store}"] [data-block="1"] [data-slot="0"]`), '-2147483648');
      }
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `the page is ${overflow}px wider than the screen at ${width}px`);
      assertStayedHome(seen);
      await release(page);
    }
  });

  test('the ring draws its pointer array: capacity slots, start and end marked, a growth counted', async () => {
    const script = 'push_back 0..49\npush_front 1..25\n';
    const { facts, steps } = nativeTrace(script);
    const ran = steps.filter((s) => s.error === undefined);
    const { page, seen } = await open(browser, own(script, 0));
    let layout = { ...facts.stores.find((s) => s.name === 'ring').layout };
    let blocks = 0;
    let grown = 0;
    for (let n = 1; n <= ran.length; n++) {
      const record = ran[n - 1].stores.ring;
      layout = { ...layout, ...record.layout };
      blocks = record.counters?.num_blocks ?? blocks;
      const growth = record.events?.find(([kind]) => kind === 'grown');
      if (!growth && n % 7 !== 0 && n !== ran.length) continue;
      await fill(page, '#seek', String(n));
      const ring = '[data-store="ring"]';
      assert.equal(await count(page, `${ring} [data-ptr-slot]`), layout.capacity, `step ${n}`);
      assert.equal(await attr(page, `${ring} [data-ptr-slot][data-start]`, 'data-ptr-slot'), String(layout.start));
      // The end is the last block's pointer, start + num_blocks - 1 round the ring.
      const ends = await all(page, `${ring} [data-ptr-slot][data-end]`, (cells) => cells.map((c) => c.dataset.ptrSlot));
      assert.deepEqual(ends, [String((layout.start + blocks - 1) % layout.capacity)], `step ${n}`);
      assert.equal(await count(page, `${ring} [data-ptr-slot].used`), blocks, `step ${n}`);
      // Each used slot names the block the ring's addressing puts there.
      const targets = await all(page, `${ring} [data-ptr-slot].used`, (cells) =>
        cells.map((c) => [Number(c.dataset.ptrSlot), c.querySelector('.ptr-target').textContent]));
      for (const [slot, target] of targets) {
        assert.equal(target, `\u2192${(slot - layout.start + layout.capacity) % layout.capacity}`, `step ${n}, slot ${slot}`);
      }
      if (growth) {
        grown += 1;
        const [, from, to, copied] = growth;
        // From no array, the first is made: no growth, nothing copied.
        const slots = (k) => `${k} slot${k === 1 ? '' : 's'}`;
        assert.match(await text(page, `${ring} [data-grown]`), from === 0
          ? new RegExp(`a new pointer array of ${slots(to)}: made, not grown, so no pointer is copied`)
          : new RegExp(`${slots(from)} \u2192 ${slots(to)}, ${copied} pointers? copied`));
      } else assert.equal(await count(page, `${ring} [data-grown]`), 0);
    }
    assert.ok(grown >= 3);
    assert.notEqual(layout.start, 0, 'the script moves the start');
    assertStayedHome(seen);
  });

  // Only the marks there are get an element, placed in its slot's column:
  // one block with head and tail in one slot, none with no block, head at
  // the last slot and tail at the first.
  test('the head and tail marks sit under the slots head_pos and tail_pos name', async () => {
    const script = 'push_back 1\npop_back\npush_front 2\npush_back 3..12\npush_front 0..4\n';
    const steps = nativeSteps(script);
    const { page, seen } = await open(browser, own(script, 0));
    for (const n of [1, 2, 3, 4, 12, 14, steps.length]) {
      await fill(page, '#seek', String(n));
      for (const store of Object.keys(steps[n - 1].counters)) {
        const { head_pos: head, tail_pos: tail, num_blocks: blocks } = steps[n - 1].counters[store];
        const want = blocks === 0 ? [] : blocks === 1 && head === tail ? [[0, head, '\u25b2head \u25b2tail']]
          : [[0, head, '\u25b2head'], [blocks - 1, tail, '\u25b2tail']];
        const marks = await all(page, `[data-store="${store}"] .marker`, (nodes) => nodes.map((mark) => {
          const block = mark.closest('[data-block]');
          // Just right of the mark's left edge: inside its slot, whose box
          // starts after the slots' 2 px border.
          const x = mark.getBoundingClientRect().left + 4;
          const under = [...block.querySelectorAll('[data-slot]')].findIndex((slot) => {
            const { left, right } = slot.getBoundingClientRect();
            return x >= left && x < right;
          });
          return [Number(block.dataset.block), under, mark.textContent];
        }));
        assert.deepEqual(marks, want, `step ${n}, ${store}`);
      }
    }
    assertStayedHome(seen);
  });

  // A step drawn after another keeps and rewrites the elements it had:
  // blocks, links, pointer cells, head and tail marks, text in place. A page
  // opened at the step draws them all new. Both must draw the same panels,
  // compared as tags, sorted attributes and the text shown.
  test('a step reached by stepping, either way or move by move, draws what a page opened at it draws', async () => {
    const panels = (page) => page.evaluate(() => {
      const canon = (node) => {
        if (node.nodeType === Node.TEXT_NODE) return node.data;
        // The ring's arrows are laid out a frame later, from the layout.
        if (node.nodeType !== Node.ELEMENT_NODE || node.classList.contains('ptr-arrows')) return '';
        // An emptied class is no class.
        const attrs = [...node.attributes].filter((a) => a.name !== 'data-key' && !(a.name === 'class' && a.value === '')).map((a) => `${a.name}="${a.value}"`).sort();
        // What a hidden element holds is not shown: it may keep an earlier step's.
        const inside = node.hidden ? '' : [...node.childNodes].map(canon).join('');
        return `<${node.localName} ${attrs.join(' ')}>${inside}</${node.localName}>`;
      };
      return [...document.querySelectorAll('section[data-store]')].map(canon);
    });
    const ops = nativeSteps('demo\n');
    // The demonstration's first ring growth that copies, block added at
    // the front, print, walk, rotation, blocks discarded at the front and
    // the back, its last step; and moves part-way through a growth, a walk
    // and a rotation.
    const cases = [[11], [11, 2], [16], [32], [37], [45], [45, 1], [50], [50, 5], [64], [66], [ops.length]];
    const fresh = new Map();
    for (const [n, m] of cases) {
      const { page } = await open(browser, `#step=${n}${m === undefined ? '' : `&move=${m}`}`);
      fresh.set(`${n},${m}`, await panels(page));
      await release(page);
    }
    const { page, seen } = await open(browser, '#step=0');
    const at = async (n) => {
      await page.evaluate((step) => { location.hash = `#step=${step}`; }, n);
      await until(page, (step) => document.querySelector('#seek').value === String(step), n);
    };
    for (const [n, m] of cases) {
      const want = fresh.get(`${n},${m}`);
      const arrived = [];
      if (m === undefined) {
        await at(Math.max(0, n - 3));
        for (let k = Math.max(0, n - 3); k < n; k++) await page.keyboard.press('ArrowRight');
        arrived.push(['forward', await panels(page)]);
        if (n < ops.length) {
          await at(n + 3);
          for (let k = 0; k < 3; k++) await page.keyboard.press('ArrowLeft');
          arrived.push(['back', await panels(page)]);
        }
      } else {
        // From the step before's end, a move at a time.
        await at(n - 1);
        for (let k = 0; k < m; k++) await page.keyboard.press('.');
        arrived.push(['move by move', await panels(page)]);
      }
      for (const [how, got] of arrived) {
        got.forEach((html, i) => assertSameText(html.replace(/></g, '>\n<'), want[i].replace(/></g, '>\n<'), `step ${n}${m === undefined ? '' : ` move ${m}`}, ${how}, panel ${i}`));
      }
    }
    assertStayedHome(seen);
  });

  test("the chart marks each store's cost at the step shown, one kind a row, and a click seeks", async () => {
    const { facts } = nativeTrace('demo\n');
    const ops = nativeSteps('demo\n');
    const { page, seen } = await open(browser);
    // By default each store's own work; then one kind for all, 0 where a
    // store cannot have it. Never a sum of kinds.
    const own = { list: 'blocks_walked', queue: 'block_copies', ring: 'pointers_copied' };
    for (const kind of ['own', 'block_copies', 'blocks_added']) {
      await choose(page, '.chart-controls select >> nth=0', kind);
      for (const n of [36, 37, 40, 49, 100]) {
        await fill(page, '#seek', String(n));
        for (const { name } of facts.stores) {
          const point = `[data-chart] [data-point="${name}"]`;
          assert.equal(await attr(page, point, 'data-step'), String(n));
          assert.equal(await attr(page, point, 'data-cost'), String(ops[n - 1].stores[name].cost?.[kind === 'own' ? own[name] : kind] ?? 0), `${name} ${kind} at ${n}`);
        }
      }
    }
    assert.equal(await count(page, '[data-chart] [data-line-of]'), facts.stores.length);
    // Half-way across a row's plot, right of the axis' numbers.
    const chart = await bounds(page, '[data-chart]');
    const plot = await bounds(page, '[data-chart] .chart-band');
    await click(page, '[data-chart]', { position: { x: plot.x - chart.x + plot.width * 0.5, y: plot.y - chart.y + plot.height * 0.5 } });
    const [, shown] = (await where(page)).match(/^Step (\d+) of/);
    assert.ok(Math.abs(Number(shown) - ops.length / 2) <= 1, `a click half-way went to step ${shown}`);
    assertStayedHome(seen);
  });

  test('on a phone, a tab a store shows that store and hides the others, near the top', async () => {
    const { page, seen } = await open(browser, '#step=41', { width: 390, height: 844 });
    const names = await all(page, '#store-tabs button', (b) => b.map((x) => x.dataset.tab));
    assert.equal(names.length, 3);
    for (const name of [...names].reverse()) {
      await click(page, `#store-tabs [data-tab="${name}"]`);
      assert.equal(await attr(page, `#store-tabs [data-tab="${name}"]`, 'aria-pressed'), 'true');
      for (const other of names) assert.equal(await shown(page, `[data-store="${other}"]`), other === name);
      const top = await one(page, `[data-store="${name}"] .note`, (note) => note.getBoundingClientRect().bottom + window.scrollY);
      assert.ok(top < 2 * 844, `${name}'s sentence is ${top}px down`);
    }
    assertStayedHome(seen);
  });
});
