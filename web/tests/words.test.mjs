// The explorer page in a real browser, its words: the sentences, the
// predict explanations, the compare line, the announcements and the chart,
// held to the step records of the native program. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, assertStayedHome, text, where, until, axeFinds, nativeSteps, all, attr, choose, click, count, fill, one, setChecked, texts, bounds } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

const words = (said) => said.trim().split(/\s+/).length;

describe('the words agree with the records', () => {
  // The demonstration's queue with n blocks: a block added in front of n
  // (2n copies), the last of n discarded (2(n - 1)), a get past the first
  // block, in the last one (2n), and a get in the first (none).
  const ops = nativeSteps('demo\n');
  const stepOf = (test) => ops.findIndex(test) + 1;
  const queue = (s) => s.stores.queue;
  const cases = [
    ['push_front onto n blocks', stepOf((s) => s.operation.startsWith('push_front') && queue(s).cost?.block_copies > 0), 'added'],
    ['pop_back that discards', stepOf((s) => s.operation === 'pop_back' && queue(s).cost?.block_copies > 0), 'discarded'],
    ['get past the first block, in the last', stepOf((s) => s.operation === 'get 35'), 'neither'],
    ['get in the first block', stepOf((s) => s.operation === 'get 0'), 'neither'],
  ];

  test('the queue sentence and the predict explanation say the record\'s copies, block by block', async () => {
    for (const [what, n, blocks] of cases) {
      assert.ok(n > 0, what);
      const record = queue(ops[n - 1]);
      const copies = record.cost?.block_copies ?? 0;
      const { page, seen } = await open(browser, `#predict&step=${n - 1}`);
      // The container's sentence names this operation among those that
      // rotate exactly when it copied.
      const container = await text(page, '[data-store="queue"] .container');
      const rotates = { added: /a block added before the first/, discarded: /the last block discarded/, neither: /a get, set or print past the first block/ }[blocks];
      assert.match(container, rotates, container);
      // A wrong guess is explained from the record's moves.
      await choose(page, '#predict [name=store]', 'queue');
      await fill(page, '#predict [name=moved]', String(copies + 2));
      await click(page, '#predict [name=check]');
      const explained = await until(page, () => [...document.querySelectorAll('#predict li.wrong[data-explained]')]
        .find((item) => item.textContent.includes('blocks walked or block copies'))?.dataset.explained);
      assert.match(await where(page), new RegExp(`^Step ${n} of`));
      const note = await text(page, '[data-store="queue"] .note');
      if (copies > 0) assert.match(note, new RegExp(`, ${copies} block copies$`), `${what}: ${note}`);
      else assert.doesNotMatch(note, /cop(y|ies)/, `${what}: ${note}`);
      const held = copies / 2;
      assert.equal(explained, copies > 0
        ? `${copies} = ${held} block${held === 1 ? '' : 's'}, ${held === 1 ? 'copied' : 'each copied'} out to the scratch queue and back`
        : '0 = no link was walked and no block copied', what);
      assertStayedHome(seen);
      await release(page);
    }
    // The list's walk, link by link, from its link events.
    const get35 = stepOf((s) => s.operation === 'get 35');
    const { page, seen } = await open(browser, `#predict&step=${get35 - 1}`);
    await choose(page, '#predict [name=store]', 'list');
    await fill(page, '#predict [name=moved]', '9');
    await fill(page, '#predict [name=block]', '9');
    await fill(page, '#predict [name=slot]', '9');
    await click(page, '#predict [name=check]');
    const said = await texts(page, '#predict li.wrong');
    assert.match(said[0], /it was block 4, slot 0: position 35 \+ head_pos 5 = row slot 40: block 40 \/ 10 = 4, slot 40 % 10 = 0\.$/);
    assert.match(said[1], /it was 4: 4 = the list walks 4 links: block 0 \u2192 1 \u2192 2 \u2192 3 \u2192 4\.$/);
    assert.deepEqual(await axeFinds(page), [], 'predict feedback');
    assertStayedHome(seen);
  });

  test('each panel shows only the costs its store can have, and the compare line all three', async () => {
    const { facts } = nativeTrace('demo\n');
    const { page, seen } = await open(browser, '#step=50');
    for (const store of facts.stores) {
      assert.ok(store.costs.length > 0 && store.costs.length < facts.costs.length, store.name);
      const shown = await all(page, `[data-store="${store.name}"] [data-cost]`, (b) => b.map((x) => x.dataset.cost));
      assert.deepEqual(shown, store.costs, store.name);
    }
    assert.equal(await text(page, '#compare'), 'get 26: list 3 links \u00b7 queue 10 copies \u00b7 ring 1 index');
    // No count of one in the plural, nor a growth from nothing, anywhere.
    for (const hash of ['#step=1', '#step=50', '#' + new URLSearchParams({ script: 'push_back 1\n', step: '1' })]) {
      await page.evaluate((h) => { location.hash = h; }, hash);
      await until(page, (h) => location.hash === h && document.querySelector('#where').textContent.startsWith(`Step 1 `) === h.endsWith('=1'), hash);
      const body = await one(page, 'main', (node) => node.innerText);
      assert.doesNotMatch(body, /(^|[^\d])1 (slots|links|blocks|copies|pointers)\b/, hash);
      assert.doesNotMatch(body, /\b0 slots \u2192/, hash);
    }
    assertStayedHome(seen);
  });

  test('a step is announced in about twenty words, the three costs; R reads every sentence', async () => {
    const { page, seen } = await open(browser, '#step=49');
    await page.evaluate(() => {
      window.said = [];
      const region = document.querySelector('#announce');
      new MutationObserver(() => window.said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
    });
    await page.keyboard.press('ArrowRight');
    await until(page, () => window.said.length === 1);
    const [short] = await page.evaluate(() => window.said);
    assert.ok(words(short) <= 25, `${words(short)} words: ${short}`);
    assert.equal(short, 'Step 50 of 155: get 26 (line 1: demo). list 3 links, queue 10 copies, ring 1 index.');
    await page.keyboard.press('r');
    await until(page, () => window.said.length === 2);
    const full = await page.evaluate(() => window.said[1]);
    assert.match(full, /list store: position 26 is .*3 links.*; cost: blocks walked 3/);
    assert.match(full, /queue store: .*10 block copies; cost: block copies 10/);
    // The setting makes every step's announcement the full one.
    await setChecked(page, '#full-sentences', true);
    await click(page, '#forward');
    await until(page, () => window.said.length === 3);
    assert.match(await page.evaluate(() => window.said[2]), /^Step 51 of 155: get 27 .*list store: position 27 is/);
    assert.deepEqual(await axeFinds(page), [], 'full sentences on');
    assertStayedHome(seen);
  });

  test('the chart shows one kind of cost a row, and its tooltip the step under the pointer', async () => {
    const { page, seen } = await open(browser, '#step=50');
    const chart = '[data-chart]';
    await one(page, chart, (node) => node.scrollIntoView({ block: 'center', behavior: 'instant' }));
    const box = await bounds(page, chart);
    // Over the middle of the plots: the step there, its operation and its
    // costs, each in its own store's unit.
    await page.mouse.move(box.x + box.width * 0.55, box.y + box.height * 0.3);
    const tip = await text(page, '[data-chart-tooltip]');
    const [, shown, operation] = tip.match(/^Step (\d+), ([^:]+): /) ?? [];
    const s = ops[Number(shown) - 1];
    assert.equal(operation, s.operation, tip);
    // Each store's own work by default: [cost, said of one, said of many].
    const own = { list: ['blocks_walked', 'block walked', 'blocks walked'], queue: ['block_copies', 'block copy', 'block copies'],
      ring: ['pointers_copied', 'pointer copied', 'pointers copied'] };
    for (const [name, [kind, one, many]] of Object.entries(own)) {
      const n = s.stores[name].cost?.[kind] ?? 0;
      const total = ops.slice(0, Number(shown)).reduce((sum, x) => sum + (x.stores[name].cost?.[kind] ?? 0), 0);
      assert.ok(tip.includes(`${name} ${n} ${n === 1 ? one : many} (${total} so far)`), `${name}: ${tip}`);
    }
    assert.deepEqual(await axeFinds(page), [], 'chart tooltip');
    // The step shown, said under the chart for the keyboard.
    assert.match(await text(page, '[data-chart-readout]'), /^Step 50, get 26: list 3 blocks walked \(8 so far\) \u00b7 queue 10 block copies \(382 so far\)/);
    // One kind chosen: a store that cannot have it says so.
    await choose(page, '.chart-controls select >> nth=0', 'block_copies');
    assert.match(await text(page, '[data-chart] .chart-title.store-0'), /^list store: no block copies/);
    assert.match(await text(page, '[data-chart-readout]'), /list: no block copies \u00b7 queue 10 block copies/);
    assertStayedHome(seen);
  });

  test('the demonstration opens at the end of its first stage, and #step=0 at step 0', async () => {
    const { page, seen } = await open(browser);
    const stages = nativeTrace('demo\n').steps.filter((x) => x.operation !== undefined);
    const second = stages.findIndex((x, i) => i > 0 && x.stage !== undefined);
    assert.match(await where(page), new RegExp(`^Step ${second} of 155: ${stages[second - 1].operation} `));
    for (const name of ['list', 'queue', 'ring']) assert.ok(await count(page, `[data-store="${name}"] [data-block]`) > 0, name);
    assert.deepEqual(await axeFinds(page), [], 'first view');
    await page.evaluate(() => { location.hash = '#step=0'; });
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 0 of'));
    assertStayedHome(seen);
  });

  test("at 1280 by 800 the queue's sentence at step 50 is above the fold", async () => {
    const { page, seen } = await open(browser, '#step=50', { width: 1280, height: 800 });
    for (const name of ['list', 'queue', 'ring']) {
      const bottom = await one(page, `[data-store="${name}"] .note`, (n) => n.getBoundingClientRect().bottom);
      assert.ok(bottom <= 800, `${name}'s sentence ends at ${bottom}px`);
    }
    assertStayedHome(seen);
  });
});
