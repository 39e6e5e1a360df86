// The explorer page in a real browser: the committed page, as a user opens
// it from a clone. Run by CTest (web.browser) and by `npm test`.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { PAGE_URL, launch, open } from './browser.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });
// Each page opens in its own context; none outlives its test.
afterEach(async () => { await Promise.all(browser.contexts().map((context) => context.close())); });

// The page may load itself, data: URLs (the inlined engine) and the blob: its
// worker is made from, nothing else.
function assertStayedHome(seen) {
  const local = ['data:', 'blob:null/'];
  const away = seen.requests.filter((url) => !url.startsWith(PAGE_URL.split('#')[0]) &&
    !local.some((scheme) => url.startsWith(scheme)));
  assert.deepEqual(away, [], 'requests left the page');
  assert.deepEqual(seen.errors, [], 'console errors');
}

const text = (page, selector) => page.locator(selector).textContent();
const where = (page) => text(page, '#where');
// Polls on a timer rather than on animation frames, which a busy machine may
// hold back.
const until = (page, condition) => page.waitForFunction(condition, undefined, { polling: 50 });

// What the native program writes for `deque-explore --json`.
function nativeJson(script) {
  const program = process.env.DEQUE_EXPLORE;
  assert.ok(program, 'set DEQUE_EXPLORE to the deque-explore program (CTest does)');
  try {
    return execFileSync(program, ['--json'], { input: script }).toString();
  } catch (failed) {
    return failed.stdout.toString();  // a script with an error exits 1
  }
}

// The step records of the native program, the reference for the page.
function nativeTrace(script) {
  return JSON.parse(nativeJson(script)).steps.filter((s) => s.operation !== null);
}

describe('explorer page', () => {
  test('#step=36 shows the initial fill: five blocks, head_pos 5, tail_pos 0', async () => {
    const { page, seen } = await open(browser, '#step=36');
    for (const store of ['list', 'queue']) {
      const panel = `[data-store="${store}"]`;
      assert.equal(await page.locator(`${panel} [data-block]`).count(), 5, store);
      assert.equal(await text(page, `${panel} [data-counter="len"]`), '36');
      assert.equal(await text(page, `${panel} [data-counter="num_blocks"]`), '5');
      assert.equal(await text(page, `${panel} [data-counter="head_pos"]`), '5');
      assert.equal(await text(page, `${panel} [data-counter="tail_pos"]`), '0');
    }
    assertStayedHome(seen);
  });

  test("the queue store's running copies and the list's walks match the step records", async () => {
    const ops = nativeTrace('demo\n');
    const { page, seen } = await open(browser);
    const seek = page.locator('#seek');
    assert.equal(await seek.getAttribute('max'), String(ops.length));
    for (const n of [0, 36, 37, 49, 100, ops.length]) {
      await seek.fill(String(n));
      assert.match(await where(page), new RegExp(`^Step ${n} of`));
      const sum = (store, cost) => ops.slice(0, n).reduce((total, s) => total + s.stores[store].cost[cost], 0);
      assert.equal(await text(page, '[data-store="queue"] [data-total="block_copies"]'), String(sum('queue', 'block_copies')), `copies at ${n}`);
      assert.equal(await text(page, '[data-store="list"] [data-total="blocks_walked"]'), String(sum('list', 'blocks_walked')), `walks at ${n}`);
    }
    // After the first print: (36 - 5) x 2 x 5 copies, measured.
    await seek.fill('37');
    assert.equal(await text(page, '[data-store="queue"] [data-total="block_copies"]'), String(12 + 310));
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
    const paused = await page.locator('#seek').inputValue();
    await page.waitForTimeout(700);
    assert.equal(await page.locator('#seek').inputValue(), paused, 'Space pauses');
    await page.waitForURL(new RegExp(`#step=${paused}$`));
    assertStayedHome(seen);
  });

  test('Space and Enter go to the focused control; the page keys work beside it', async () => {
    const { page, seen } = await open(browser, '#step=5');
    await page.fill('#editor', 'push_back 1..3\n');
    await page.focus('#run');
    await page.keyboard.press(' ');  // runs the script, does not play
    await until(page, () => document.querySelector('#seek').max === '3' && document.body.dataset.running === undefined);
    assert.match(await where(page), /^Step 0 of 3/);
    await page.focus('#forward');
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    assert.match(await where(page), /^Step 2 of 3/, 'Enter and Space press "next"');
    await page.keyboard.press('ArrowRight');  // a stepping button passes the arrows on
    assert.match(await where(page), /^Step 3 of 3/);
    assert.equal(await page.locator('#seek').getAttribute('aria-valuetext'), 'step 3 of 3: push_back 3');
    assert.equal(await page.locator('#listing li[aria-current="step"]').getAttribute('data-line'), '1');
    await page.focus('summary');
    await page.keyboard.press(' ');
    assert.equal(await page.locator('details').getAttribute('open'), '', 'Space opens the commands');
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

  test('a typed script with an error shows it on its line and runs the rest', async () => {
    const { page, seen } = await open(browser);
    await page.fill('#editor', 'push_back 1..3\npop_front 9\nback\n');
    await page.click('#run');
    const bad = page.locator('#listing li[data-line="2"]');
    assert.match(await bad.getAttribute('class'), /error/);
    assert.match(await bad.textContent(), /the deque holds 3 elements, fewer than 9; nothing was removed/);
    assert.doesNotMatch(await page.locator('#listing li[data-line="3"]').getAttribute('class') ?? '', /error/);
    await page.click('#last');  // the page's keys do not act while focus is on Run
    assert.match(await where(page), /^Step 4 of 4: back \(line 3: back\)/);
    assert.match(await text(page, '[data-store="list"] .output .current'), /^3\n$/);
    // The link carries the script: opened afresh, it lands on the same step.
    await page.waitForURL(/script=.*step=4$/);
    const shared = await browser.newPage();
    await shared.goto(page.url());
    await shared.waitForSelector('body[data-ready="true"]');
    assert.match(await where(shared), /^Step 4 of 4: back/);
    assert.equal(await text(shared, '[data-store="queue"] [data-counter="len"]'), '3');
    assertStayedHome(seen);
  });

  test("the page's engine writes the native program's JSON, byte for byte", async () => {
    const { page, seen } = await open(browser);
    const scripts = ['demo\n', readFileSync(new URL('../../tests/data/explore/every-command.script', import.meta.url), 'utf8'),
      'push_back 1..30\nget 25\npop_front 99\nset 3 x\nprint\n'];
    for (const script of scripts) {
      const inPage = await page.evaluate((text) => window.explorerTrace(text), script);
      assert.equal(inPage, nativeJson(script), script);
    }
    assertStayedHome(seen);
  });

  test('a NUL in the script is a byte of its line, as in the terminal program', async () => {
    const script = 'push_back 1\npush_back 2\0\npush_back 3\nsize\n';
    const { page, seen } = await open(browser, '#' + new URLSearchParams({ script }));
    const ops = nativeTrace(script);
    assert.equal(await page.locator('#seek').getAttribute('max'), String(ops.length));
    assert.match(await page.locator('#listing li[data-line="2"]').textContent(), /"2\?" is not a number/);
    await page.keyboard.press('End');
    assert.match(await where(page), new RegExp(`^Step ${ops.length} of ${ops.length}: size \\(line 4`));
    assert.equal(await text(page, '[data-store="list"] [data-counter="len"]'), '2');
    assertStayedHome(seen);
  });

  test('a script too large for the page is refused whole, and the next one runs', async () => {
    const { page, seen } = await open(browser);
    // Over the page's limits in lines, and in bytes (a 1.5 MB script is
    // refused by the same check: see the engine's own tests).
    for (const huge of ['size\n'.repeat(12000), `${'#'.repeat(4000)}\n`.repeat(70)]) {
      await page.evaluate((script) => {
        document.querySelector('#editor').value = script;
        document.querySelector('#run').click();
      }, huge);
      await until(page, () => document.body.dataset.running === undefined);
      assert.match(await text(page, '#status-text'), /^This script has \d+ bytes in \d+ lines; the page runs scripts of up to 262144 bytes and 10000 lines\. Nothing was run\./);
      assert.equal(await page.locator('#listing li').count(), 0);
      assert.equal((await page.locator('#editor').inputValue()).length, huge.length, 'the script stays in the editor');
    }
    await page.fill('#editor', 'push_back 1..3\n');
    await page.click('#run');
    await until(page, () => document.body.dataset.running === undefined);
    await page.click('#last');
    assert.match(await where(page), /^Step 3 of 3: push_back 3/);
    assertStayedHome(seen);
  });

  test('a long script runs off the main thread: progress, a responsive page, cancel', async () => {
    const { page, seen } = await open(browser);
    // The longest delay of a 20 ms timer while the engine runs: the main
    // thread's longest blocked stretch, give or take a timer tick.
    const run = (script) => page.evaluate((text) => new Promise((resolve) => {
      let worst = 0;
      let last = performance.now();
      const progress = new Set();
      const tick = setInterval(() => {
        const now = performance.now();
        worst = Math.max(worst, now - last);
        last = now;
        progress.add(document.querySelector('#status-text').textContent);
        if (document.body.dataset.running === undefined) {
          clearInterval(tick);
          resolve({ worst, progress: [...progress] });
        }
      }, 20);
      document.querySelector('#editor').value = text;
      document.querySelector('#run').click();
    }), script);
    const done = await run('push_back 1..20000\n');
    assert.ok(done.worst < 200, `the main thread was blocked for ${done.worst.toFixed(0)} ms`);
    assert.ok(done.progress.some((line) => /^running: [\d\u2009]+ operations so far, line 1 of 1$/.test(line)), done.progress.join(' / '));
    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 20000 of 20000: push_back 20000/);
    assert.equal(await text(page, '[data-store="queue"] [data-counter="len"]'), '20000');
    assert.equal(await text(page, '[data-store="list"] [data-counter="num_blocks"]'), '2000');

    await page.evaluate(() => {
      document.querySelector('#editor').value = 'push_back 1..20000\n';
      document.querySelector('#run').click();
    });
    await page.locator('#cancel').click();
    assert.match(await text(page, '#status-text'), /^Cancelled after [\d\u2009]+ operations/);
    assert.ok(Number(await page.locator('#seek').getAttribute('max')) < 20000);
    await page.fill('#editor', 'push_back 7\nback\n');
    await page.click('#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.equal(await page.locator('#seek').getAttribute('max'), '2');
    assertStayedHome(seen);
  });

  test('a link asking for more than the budget is refused at its line, at once', async () => {
    const { page, seen } = await open(browser, '#script=push_back%201..100000&step=1e3');
    assert.match(await page.locator('#listing li[data-line="1"]').textContent(),
      /the script's budget of 20000 operations .* this command needs 100000 more/);
    assert.match(await where(page), /^Step 0 of 0/, '#step=1e3 is no step');
    assertStayedHome(seen);
  });

  test("the page's list of commands is the interpreter's own help", async () => {
    const { page, seen } = await open(browser);
    const native = execFileSync(process.env.DEQUE_EXPLORE, ['--quiet'], { input: 'help\n' }).toString();
    assert.equal(await text(page, '#help'), native);
    assertStayedHome(seen);
  });

  // axe-core (pinned in package.json) in the page's main states, at desktop
  // and phone widths: the demonstration's first fill and its end, where the
  // outputs scroll, and an own script with a refused line and a long listing.
  test('axe-core finds no accessibility violations', async () => {
    const axe = readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
    const long = 'push_back 1..3\npop_front 9\n' + 'size\n'.repeat(200);
    const states = [['#step=36', 1280, 720], ['#step=155', 1280, 720], ['#step=36', 390, 844],
      ['#' + new URLSearchParams({ script: long, step: '150' }), 390, 844]];
    for (const [hash, width, height] of states) {
      const { page, seen } = await open(browser, hash, { width, height });
      await page.evaluate(axe);
      const found = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
      const summary = found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      assert.deepEqual(summary, [], `${hash.slice(0, 40)} at ${width}px`);
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('is readable at phone width', async () => {
    const { page, seen } = await open(browser, '#step=36', { width: 390, height: 844 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow}px wider than the screen`);
    assertStayedHome(seen);
  });
});
