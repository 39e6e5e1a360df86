// The explorer page in a real browser, the address, the history and the keys: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PAGE_URL } from './browser.mjs';
import { browser, usingBrowser, open, focused, own, assertStayedHome, text, where, until, nativeSteps, cancelAtFirstProgress, all, attr, click, count, fill, ready, focus, value } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

describe('the address, the history and the keys', () => {

  test("#step=36 shows the initial fill in a panel for each of the trace's stores", async () => {
    const { page, seen } = await open(browser, '#step=36');
    const { facts } = nativeTrace('demo\n');
    assert.deepEqual(await all(page, '[data-store]', (panels) => panels.map((p) => p.dataset.store)),
      facts.stores.map((store) => store.name));
    for (const { name: store, container } of facts.stores) {
      const panel = `[data-store="${store}"]`;
      assert.equal(await text(page, `${panel} .container`), container);
      assert.equal(await count(page, `${panel} [data-block]`), 5, store);
      assert.equal(await text(page, `${panel} [data-counter="len"]`), '36');
      assert.equal(await text(page, `${panel} [data-counter="num_blocks"]`), '5');
      assert.equal(await text(page, `${panel} [data-counter="head_pos"]`), '5');
      assert.equal(await text(page, `${panel} [data-counter="tail_pos"]`), '0');
    }
    assertStayedHome(seen);
  });

  test("every store's running costs match the step records, after seeks both ways", async () => {
    const { facts } = nativeTrace('demo\n');
    const ops = nativeSteps('demo\n');
    const { page, seen } = await open(browser);
    const seek = '#seek';
    assert.equal(await attr(page, seek, 'max'), String(ops.length));
    for (const n of [0, 36, 37, 49, 100, ops.length, 40]) {
      await fill(page, seek, String(n));
      assert.match(await where(page), new RegExp(`^Step ${n} of`));
      for (const { name: store, costs } of facts.stores) {
        for (const cost of costs) {
          const sum = ops.slice(0, n).reduce((total, s) => total + (s.stores[store].cost?.[cost] ?? 0), 0);
          assert.equal(await text(page, `[data-store="${store}"] [data-total="${cost}"]`), String(sum), `${store} ${cost} at ${n}`);
        }
      }
    }
    assertStayedHome(seen);
  });

  test('the keys and the deep link land on the right step', async () => {
    const { page, seen } = await open(browser, '#step=40');
    assert.match(await where(page), /^Step 40 of 155: get 0 \(line 1: demo\)$/);
    await page.keyboard.press('ArrowRight');
    assert.match(await where(page), /^Step 41 /);
    await page.waitForURL(/#step=41$/);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.match(await where(page), /^Step 39 /);
    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 155 of 155/);
    await page.keyboard.press('ArrowRight');  // stays at the end
    assert.match(await where(page), /^Step 155 /);
    await page.keyboard.press('Home');
    assert.match(await where(page), /^Step 0 of 155/);
    assert.equal(await text(page, '[data-store="list"] [data-counter="tail_pos"]'), '9');
    await page.keyboard.press(' ');
    await until(page, () => document.querySelector('#seek').value !== '0');
    await page.keyboard.press(' ');
    const paused = await value(page, '#seek');
    await page.waitForTimeout(700);
    assert.equal(await value(page, '#seek'), paused, 'Space pauses');
    await page.waitForURL(new RegExp(`#step=${paused}$`));
    assertStayedHome(seen);
  });

  test('Space and Enter go to the focused control; the page keys work beside it', async () => {
    const { page, seen } = await open(browser, '#step=5');
    await fill(page, '#editor', 'push_back 1..3\n');
    await focus(page, '#run');
    await page.keyboard.press(' ');  // runs the script, does not play
    await until(page, () => document.querySelector('#seek').max === '3' && document.body.dataset.running === undefined);
    assert.match(await where(page), /^Step 0 of 3/);
    await focus(page, '#forward');
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    assert.match(await where(page), /^Step 2 of 3/, 'Enter and Space press "next"');
    await page.keyboard.press('ArrowRight');  // a stepping button passes the arrows on
    assert.match(await where(page), /^Step 3 of 3/);
    assert.equal(await attr(page, '#seek', 'aria-valuetext'), 'step 3 of 3: push_back 3');
    assert.equal(await attr(page, '#listing li[aria-current="step"]', 'data-line'), '1');
    await focus(page, '.script-editor summary');
    await page.keyboard.press(' ');
    assert.equal(await attr(page, '.script-editor details', 'open'), '', 'Space opens the commands');
    assertStayedHome(seen);
  });

  test('a step number in a link reads as a number: leading zeros, and past the end is the end', async () => {
    const { page, seen } = await open(browser);
    for (const [step, shown] of [['00000000007', 7], ['1000000000', 155], ['99999999999999999999999', 155], ['12abc', 0], ['1e3', 0]]) {
      await page.evaluate((hash) => { location.hash = hash; }, `#step=${step}`);
      await until(page, (n) => document.querySelector('#where').textContent.startsWith(`Step ${n} `), shown);
    }
    assertStayedHome(seen);
  });

  test('while the steps arrive, the address keeps the step the link asked for', async () => {
    const page = await browser.newPage();
    // Long enough for its steps to come in many chunks (at doubling
    // distances), over most of a second.
    await page.goto(PAGE_URL + '#' + new URLSearchParams({ script: 'push_back 1..20000\n', step: '18000' }));
    const steps = await page.evaluate(() => new Promise((resolve) => {
      const seen = new Set();
      const poll = setInterval(() => {
        seen.add(new URLSearchParams(location.hash.slice(1)).get('step'));
        if (document.body.dataset.ready && document.querySelector('#where').textContent.startsWith('Step 18000 ')) {
          clearInterval(poll);
          setTimeout(() => { seen.add(new URLSearchParams(location.hash.slice(1)).get('step')); resolve([...seen]); }, 300);
        }
      }, 10);
    }));
    assert.deepEqual(steps, ['18000']);
  });

  test('after a cancelled run, a link to the same script runs it afresh and lands on its step', async () => {
    const script = 'push_back 1..20000\n';
    const { page, seen } = await open(browser);
    await cancelAtFirstProgress(page, { hash: '#' + new URLSearchParams({ script, step: '0' }) });
    assert.match(await text(page, '#status-text'), /^Cancelled after/);
    await page.evaluate((hash) => { location.hash = hash; }, '#' + new URLSearchParams({ script, step: '19000' }));
    // As long as the run takes: on a busy machine, longer than a wait's
    // usual 30 s (the file's own time limit still holds).
    await until(page, () => document.body.dataset.running === undefined &&
      document.querySelector('#where').textContent.startsWith('Step 19000 of 20000'), undefined, { timeout: 0 });
    await page.waitForURL(/step=19000$/);
    assertStayedHome(seen);
  });

  test('a link followed while the address bar catches up still lands on its step', async () => {
    const { page, seen } = await open(browser, '#step=10');
    await page.keyboard.press('ArrowRight');  // the address follows in 150 ms
    // The hash changes now; its hashchange arrives only after the address
    // would have been brought up to step 11.
    await page.evaluate(() => {
      history.pushState(null, '', '#step=100');
      setTimeout(() => window.dispatchEvent(new HashChangeEvent('hashchange')), 400);
    });
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 100 '));
    await page.waitForURL(/#step=100$/);
    assertStayedHome(seen);
  });

  test('Back and Forward move between runs, each with its script and step; the demonstration keeps the own script', async () => {
    const { page, seen } = await open(browser, '#step=20');
    const script = 'push_back 1..5\n';
    await fill(page, '#editor', script);
    await click(page, '#run');
    await until(page, () => document.body.dataset.ready && document.querySelector('#seek').max === '5');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.waitForURL(/script=.*step=2$/);
    await page.goBack();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 20 of 155'));
    await page.goForward();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 5'));
    assert.equal(await value(page, '#editor'), script);
    await click(page, '#demo');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 0 of 155'));
    assert.equal(await value(page, '#editor'), script, 'the demonstration keeps the own script');
    await fill(page, '#editor', 'push_back 7\n# typed, not run\n');
    await page.reload();
    await ready(page);
    assert.equal(await value(page, '#editor'), 'push_back 7\n# typed, not run\n', 'a reload keeps what was typed');
    await page.goBack();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 5'));
    assertStayedHome(seen);
  });
});
