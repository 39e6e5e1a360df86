// The explorer page in a real browser: the committed page, as a user opens
// it from a clone. Run by CTest (web.browser) and by `npm test`.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { PAGE_URL, launch, open } from './browser.mjs';
import { nativeJson, nativeTrace, pageJson, pageStream } from './page-engine.mjs';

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
const until = (page, condition, arg) => page.waitForFunction(condition, arg, { polling: 50 });

// axe-core's violations in the page's present state, one line each.
const axeFinds = async (page) => {
  await page.evaluate(readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8'));
  const found = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
};

// The steps of the native program that ran an operation, the reference for
// the page, with each store's counters after each step (a record carries
// only those that changed).
function nativeSteps(script) {
  const { facts, steps } = nativeTrace(script);
  const counters = Object.fromEntries(facts.stores.map(({ name }) => [name, facts.empty]));
  return steps.filter((s) => s.error === undefined).map((s) => {
    for (const name of Object.keys(counters)) counters[name] = { ...counters[name], ...s.stores[name].counters };
    return { ...s, counters: { ...counters } };
  });
}

describe('explorer page', () => {
  test("#step=36 shows the initial fill in a panel for each of the trace's stores", async () => {
    const { page, seen } = await open(browser, '#step=36');
    const { facts } = nativeTrace('demo\n');
    assert.deepEqual(await page.locator('[data-store]').evaluateAll((panels) => panels.map((p) => p.dataset.store)),
      facts.stores.map((store) => store.name));
    for (const { name: store, container } of facts.stores) {
      const panel = `[data-store="${store}"]`;
      assert.equal(await text(page, `${panel} .container`), container);
      assert.equal(await page.locator(`${panel} [data-block]`).count(), 5, store);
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
    const seek = page.locator('#seek');
    assert.equal(await seek.getAttribute('max'), String(ops.length));
    for (const n of [0, 36, 37, 49, 100, ops.length, 40]) {
      await seek.fill(String(n));
      assert.match(await where(page), new RegExp(`^Step ${n} of`));
      for (const { name: store } of facts.stores) {
        for (const cost of facts.costs) {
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
    await page.focus('.script-editor summary');
    await page.keyboard.press(' ');
    assert.equal(await page.locator('.script-editor details').getAttribute('open'), '', 'Space opens the commands');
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
    await page.goto(PAGE_URL + '#' + new URLSearchParams({ script: 'push_back 1..100000\n', step: '90000' }));
    const steps = await page.evaluate(() => new Promise((resolve) => {
      const seen = new Set();
      const poll = setInterval(() => {
        seen.add(new URLSearchParams(location.hash.slice(1)).get('step'));
        if (document.body.dataset.ready && document.querySelector('#where').textContent.startsWith('Step 90000 ')) {
          clearInterval(poll);
          setTimeout(() => { seen.add(new URLSearchParams(location.hash.slice(1)).get('step')); resolve([...seen]); }, 300);
        }
      }, 10);
    }));
    assert.deepEqual(steps, ['90000']);
  });

  test('after a cancelled run, a link to the same script runs it afresh and lands on its step', async () => {
    const script = 'push_back 1..100000\n';
    const { page, seen } = await open(browser);
    await page.evaluate((hash) => { location.hash = hash; }, '#' + new URLSearchParams({ script, step: '0' }));
    await until(page, () => /^running: [1-9]/.test(document.querySelector('#status-text').textContent));
    await page.locator('#cancel').click();
    assert.match(await text(page, '#status-text'), /^Cancelled after/);
    await page.evaluate((hash) => { location.hash = hash; }, '#' + new URLSearchParams({ script, step: '99000' }));
    await until(page, () => document.body.dataset.running === undefined &&
      document.querySelector('#where').textContent.startsWith('Step 99000 of 100000'));
    await page.waitForURL(/step=99000$/);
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
    // The line is listed before its refusal arrives: wait for the run.
    await until(page, () => document.body.dataset.running === undefined);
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

  // The committed page's engine, run in node (see page-engine.mjs): what its
  // worker is handed, chunk by chunk, is the native trace's header and
  // steps, byte for byte.
  test("the page's engine writes the native program's JSON, byte for byte", async () => {
    const scripts = ['demo\n', readFileSync(new URL('../../tests/data/explore/every-command.script', import.meta.url), 'utf8'),
      'push_back 1..30\nget 25\npop_front 99\nset 3 x\nprint\n', 'push_back 0..2999\nget 1500\nreset\npop_back\n'];
    for (const script of scripts) {
      const native = nativeJson(script);
      assert.equal(await pageJson(script), native, script);
      const { text: streamed, refusal } = await pageStream(script);
      assert.equal(refusal, '');
      const [header, ...steps] = streamed.trimEnd().split('\n');
      const lines = native.trimEnd().split('\n');
      assert.equal(`${header.slice(0, -1)},"steps":[`, lines[0]);
      assert.deepEqual(steps, lines.slice(1, -1).map((line) => line.replace(/,$/, '')), script);
    }
  });

  test('the shipped page defines no global of its own', async () => {
    const { page, seen } = await open(browser);
    // What a blank frame of the same page has is the browser's.
    const own = await page.evaluate(() => {
      const frame = document.body.appendChild(document.createElement('iframe'));
      const builtIn = new Set(Object.getOwnPropertyNames(frame.contentWindow));
      frame.remove();
      return Object.getOwnPropertyNames(window).filter((name) => !builtIn.has(name));
    });
    assert.deepEqual(own, []);
    assertStayedHome(seen);
  });

  test('a NUL in the script is a byte of its line, as in the terminal program', async () => {
    const script = 'push_back 1\npush_back 2\0\npush_back 3\nsize\n';
    const { page, seen } = await open(browser, '#' + new URLSearchParams({ script }));
    const ops = nativeSteps(script);
    assert.equal(await page.locator('#seek').getAttribute('max'), String(ops.length));
    assert.match(await page.locator('#listing li[data-line="2"]').textContent(), /"2\?" is not a number/);
    await page.keyboard.press('End');
    assert.match(await where(page), new RegExp(`^Step ${ops.length} of ${ops.length}: size \\(line 4`));
    assert.equal(await text(page, '[data-store="list"] [data-counter="len"]'), '2');
    assertStayedHome(seen);
  });

  // Over the page's limits in lines, and in bytes (a 1.5 MB script is
  // refused by the same check: see the engine's own tests), with the
  // engine's own refusal, naming the limit passed.
  const tooLarge = ['size\n'.repeat(12000), `${'#'.repeat(4000)}\n`.repeat(70)];

  test('a script too large for the page is refused whole, and the next one runs', async () => {
    const { page, seen } = await open(browser);
    for (const huge of tooLarge) {
      await page.evaluate((script) => {
        document.querySelector('#editor').value = script;
        document.querySelector('#run').click();
      }, huge);
      await until(page, () => document.body.dataset.running === undefined);
      assert.equal(await text(page, '#status-text'), (await pageStream(huge)).refusal);
      assert.match(await text(page, '#status-text'), /^This script has \d+ (bytes|lines), more than the page's limit \(\d+ \1\)\. Nothing was run\./);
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

  // A link to one is refused before anything lays it out: the editor keeps
  // what it had, and the address is left as it came, never written over.
  test('a link to a script too large for the page is refused before the editor or the address takes it', async () => {
    const { page, seen } = await open(browser, '#' + new URLSearchParams({ script: 'push_back 1..3\n', step: '2' }));
    const typed = await page.locator('#editor').inputValue();
    for (const huge of tooLarge) {
      const link = '#' + new URLSearchParams({ script: huge, step: '3' });
      await page.evaluate((hash) => { location.hash = hash; }, link);
      await until(page, () => /^This script has/.test(document.querySelector('#status-text').textContent));
      assert.equal(await text(page, '#status-text'), (await pageStream(huge)).refusal);
      assert.equal(await page.locator('#editor').inputValue(), typed);
      assert.equal(await page.locator('#listing li').count(), 0);
      await page.keyboard.press('ArrowRight');  // a step asked for writes the address, a moment later
      await page.waitForTimeout(400);
      assert.equal(await page.evaluate(() => location.hash.length), link.length, 'the address is as it came');
    }
    // A link within the limits runs as ever.
    await page.evaluate(() => { location.hash = '#' + new URLSearchParams({ script: 'push_back 1..3\n', step: '2' }); });
    await until(page, () => document.body.dataset.running === undefined && /^Step 2 of 3/.test(document.querySelector('#where').textContent));
    assertStayedHome(seen);
  });

  test('a 100 000-operation script: progress, clicks handled at once, cancel, the right final state', async () => {
    const script = 'push_back 1..100000\n';
    const native = nativeSteps(script);
    const { page, seen } = await open(browser);
    // The counters each panel shows, by store.
    const shown = () => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('[data-store]')].map((panel) =>
      [panel.dataset.store, Object.fromEntries([...panel.querySelectorAll('[data-counter]')].map((c) => [c.dataset.counter, Number(c.textContent)]))])));
    // While the engine runs: the statuses seen, and for each real click,
    // how long after it happened the page had handled it (its handlers run
    // before this listener, on the document).
    await page.evaluate((text) => {
      window.watched = { progress: new Set(), clicks: [] };
      const tick = setInterval(() => {
        window.watched.progress.add(document.querySelector('#status-text').textContent);
        if (document.body.dataset.running === undefined) clearInterval(tick);
      }, 20);
      document.addEventListener('click', (event) => {
        if (event.isTrusted && document.body.dataset.running) window.watched.clicks.push(performance.now() - event.timeStamp);
      });
      document.querySelector('#editor').value = text;
      document.querySelector('#run').click();
    }, script);
    // Clicks on "next" as soon as there is a step to go to; forced, as
    // playwright's own wait for a still page would hold them back.
    await until(page, () => Number(document.querySelector('#seek').max) > 5);
    for (let i = 0; i < 5; i++) {
      await page.click('#forward', { force: true });
      await page.waitForTimeout(100);
    }
    await until(page, () => document.body.dataset.running === undefined);
    const watched = await page.evaluate(() => ({ ...window.watched, progress: [...window.watched.progress] }));
    // How long the main thread is blocked is web/bench/page-bench.mjs's to
    // measure (a loaded machine moves it). Taking the steps in one go would
    // block it for seconds: then no click below could land while it ran,
    // and the progress would show no count of operations.
    assert.ok(watched.progress.some((line) => /^running: [\d\u2009]+ operations so far, line 1 of 1$/.test(line)), watched.progress.join(' / '));
    // The median of the clicks made while it ran, so that one late timer
    // on a loaded machine does not decide it; the worst is in the message.
    const clicks = watched.clicks.sort((a, b) => a - b);
    assert.ok(clicks.length >= 3, `${clicks.length} clicks landed while the engine ran`);
    assert.ok(clicks[clicks.length >> 1] < 100, `clicks handled after ${clicks.map((ms) => ms.toFixed(0)).join(', ')} ms`);

    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 100000 of 100000: push_back 100000 /);
    assert.deepEqual(await shown(), native[native.length - 1].counters);
    // A long deque is drawn as its ends and the block the step reached.
    const list = '[data-store="list"]';
    assert.ok(await page.locator(`${list} [data-block]`).count() <= 13);
    const blocks = native[native.length - 1].counters.list.num_blocks;
    assert.equal(await page.locator(`${list} [data-block]`).last().getAttribute('data-block'), String(blocks - 1));
    const [, , slot, value] = native[native.length - 1].stores.list.events.find(([kind]) => kind === 'written');
    assert.equal(await text(page, `${list} [data-block="${blocks - 1}"] [data-slot="${slot}"]`), String(value));

    await page.evaluate((text) => {
      document.querySelector('#editor').value = text;
      document.querySelector('#run').click();
    }, script);
    await until(page, () => /^running: [1-9]/.test(document.querySelector('#status-text').textContent));
    await page.locator('#cancel').click();
    const status = await text(page, '#status-text');
    assert.match(status, /^Cancelled after [\d\u2009]+ operations/);
    const kept = Number(await page.locator('#seek').getAttribute('max'));
    assert.ok(kept > 0 && kept < 100000, status);
    await page.keyboard.press('End');
    assert.match(await where(page), new RegExp(`^Step ${kept} of ${kept}: `));
    assert.deepEqual(await shown(), native[kept - 1].counters, 'the steps so far replay');
    await page.fill('#editor', 'push_back 7\nback\n');
    await page.click('#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.equal(await page.locator('#seek').getAttribute('max'), '2');
    assertStayedHome(seen);
  });

  // Up to twelve blocks are drawn whole; beyond, the first three, the last
  // three and any block the step reached, with the rest counted.
  test('a long deque is drawn as its ends, the blocks the step reached and gaps', async () => {
    const cases = [
      ['push_back 0..119\n', 12, []],
      ['push_back 0..129\nget 45\n', 7, ['\u2026 1 full block \u2026', '\u2026 5 full blocks \u2026']],
      ['push_back 0..129\nset 80 1\n', 7, ['\u2026 5 full blocks \u2026', '\u2026 1 full block \u2026']],
      ['push_back 0..9999\n', 6, ['\u2026 994 full blocks \u2026']],
    ];
    const { facts } = nativeTrace('size\n');
    for (const [script, drawn, gaps] of cases) {
      const { page, seen } = await open(browser, '#' + new URLSearchParams({ script, step: '100000' }));
      for (const { name: store } of facts.stores) {
        const panel = `[data-store="${store}"]`;
        assert.equal(await page.locator(`${panel} [data-block]`).count(), drawn, `${script} on ${store}`);
        assert.deepEqual(await page.locator(`${panel} .gap`).allTextContents(), gaps, `${script} on ${store}`);
      }
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('a link asking for more than the budget is refused at its line, at once', async () => {
    const { page, seen } = await open(browser, '#script=size%0Apush_back%201..100000&step=1e3');
    assert.match(await page.locator('#listing li[data-line="2"]').textContent(),
      /the page's budget of 100000 operations would run out: 1 spent, this command needs 100000 more/);
    assert.match(await where(page), /^Step 0 of 1/, '#step=1e3 is no step');
    assertStayedHome(seen);
  });

  test('where WebAssembly cannot run, the page says so, and says it again on Run', async () => {
    // The engine's worker is made from a blob: this one starts without
    // WebAssembly.
    const withoutWasm = (page) => page.addInitScript(() => {
      const RealBlob = Blob;
      window.Blob = function Blob(parts, options) { return new RealBlob(['delete self.WebAssembly;\n', ...parts], options); };
    });
    const { page, seen } = await open(browser, '', undefined, withoutWasm);
    const cannot = /^The engine could not start in this browser: /;
    assert.match(await text(page, '#status-text'), cannot);
    await page.fill('#editor', 'push_back 1\n');
    await page.click('#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.match(await text(page, '#status-text'), cannot);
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
    const popped = '#' + new URLSearchParams({ script: 'push_back 0..30\nget 25\npop_back 11\npush_front 1\n', step: '42' });
    const states = [['#step=36', 1280, 720], ['#step=155', 1280, 720], ['#step=36', 390, 844],
      ['#' + new URLSearchParams({ script: long, step: '150' }), 390, 844], [popped, 1280, 720], [popped, 390, 844], ['#step=41', 1280, 720]];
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

  // WCAG's contrast ratio of two rgb() colours.
  const contrast = (...colours) => {
    const [hi, lo] = colours.map((colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }).sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const focused = (page) => page.evaluate(() => {
    const { activeElement: e } = document;
    return e === document.body || e === null ? 'body' : `${e.id || e.tagName}${e.disabled ? ' (disabled)' : ''}`;
  });

  test('focus never drops to the body, and after Run the arrow keys step at once', async () => {
    // A stepping control (or predict mode's button) pressed into disabling
    // itself hands focus on.
    for (const [hash, button] of [['#step=1', '#back'], ['#step=1', '#first'], ['#step=154', '#last'], ['#step=154', '#forward'],
      ['#predict&step=154', '#predict [name=check]']]) {
      const { page, seen } = await open(browser, hash);
      await page.focus(button);
      await page.keyboard.press('Enter');
      assert.ok(await page.locator(button).isDisabled(), `${button} at ${hash} is disabled`);
      const now = await focused(page);
      assert.match(now, /^(first|back|play|forward|last)$/, `${button} at ${hash}: focus on ${now}`);
      await page.keyboard.press('ArrowLeft');  // the page's keys still work
      assert.match(await where(page), /^Step (0|154) /);
      assertStayedHome(seen);
      await page.close();
    }
    const { page, seen } = await open(browser, '#step=5');
    await page.fill('#editor', 'push_back 1..30\n');
    await page.focus('#run');
    await page.keyboard.press('Enter');
    // Once the run's steps are in (a key pressed before they arrive asks
    // for a step still to come), the keys step with no move of focus.
    await until(page, () => document.body.dataset.running === undefined);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 30'));
    assert.match(await focused(page), /^(forward|controls)$/);
    // Every focusable region shows a ring of 2 px or more at 3:1 against
    // what is around it, the dark output panes too.
    const regions = ['#listing [tabindex="0"]', '[data-store="list"] .output', '#controls', '.script-editor summary', '#legend summary', '#editor', '#seek',
      '#stage-jump', 'button[data-jump="added"][data-dir="next"]'];
    for (const selector of regions) {
      await page.focus(selector);
      const ring = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        let around = e.parentElement;
        while (around && getComputedStyle(around).backgroundColor === 'rgba(0, 0, 0, 0)') around = around.parentElement;
        return { visible: e.matches(':focus-visible'), style: style.outlineStyle, width: parseFloat(style.outlineWidth),
          color: style.outlineColor, around: around ? getComputedStyle(around).backgroundColor : 'rgb(255, 255, 255)' };
      });
      assert.ok(ring.visible && ring.style !== 'none' && ring.width >= 2, `${selector}: ${JSON.stringify(ring)}`);
      assert.ok(contrast(ring.color, ring.around) >= 3, `${selector}: ${ring.color} on ${ring.around}`);
    }
    assertStayedHome(seen);
  });

  test('the live region says each step once, with its rule and cost, and about once a second during play', async () => {
    const { page, seen } = await open(browser, '#step=49');
    await page.evaluate(() => {
      window.said = [];
      const region = document.querySelector('#announce');
      new MutationObserver(() => window.said.push([performance.now(), region.textContent]))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
    const said = await page.evaluate(() => window.said.map(([, text]) => text));
    assert.equal(said.length, 3, said.join('\n'));
    assert.match(said[0], /^Step 50 of 155: get 26 /);
    // The rule and the cost of every store: the list's walk, the queue's copies.
    assert.match(said[0], /list store: position 26 is .*3 links.*; cost: blocks walked 3/);
    assert.match(said[0], /queue store: .*; cost: block copies 10/);
    // The panel says head, tail, the slot read and the counters changed in words.
    assert.match(await text(page, '[data-described="list"]'), /^head: block 0, slot 5; tail: block 4, slot 0\. read 13 at block 3, slot 3\./);
    await page.evaluate(() => { window.said = []; });
    await page.selectOption('#speed', '30');
    await page.click('#play');
    await page.waitForTimeout(2500);
    await page.click('#play');
    const played = await page.evaluate(() => window.said.map(([at]) => at));
    const stepped = Number(await page.locator('#seek').inputValue()) - 52;
    assert.ok(stepped >= 20, `played ${stepped} steps`);
    assert.ok(played.length <= 5, `${played.length} announcements in 2.5 s of play`);
    for (let i = 1; i < played.length - 1; i++) assert.ok(played[i] - played[i - 1] >= 900, 'announced faster than once a second');
    assertStayedHome(seen);
  });

  test('Back and Forward move between runs, each with its script and step; the demonstration keeps the own script', async () => {
    const { page, seen } = await open(browser, '#step=20');
    const script = 'push_back 1..5\n';
    await page.fill('#editor', script);
    await page.click('#run');
    await until(page, () => document.body.dataset.ready && document.querySelector('#seek').max === '5');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.waitForURL(/script=.*step=2$/);
    await page.goBack();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 20 of 155'));
    await page.goForward();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 5'));
    assert.equal(await page.locator('#editor').inputValue(), script);
    await page.click('#demo');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 0 of 155'));
    assert.equal(await page.locator('#editor').inputValue(), script, 'the demonstration keeps the own script');
    await page.fill('#editor', 'push_back 7\n# typed, not run\n');
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.locator('#editor').inputValue(), 'push_back 7\n# typed, not run\n', 'a reload keeps what was typed');
    await page.goBack();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 5'));
    assertStayedHome(seen);
  });

  test('refused lines: the status counts them, play stops after each, and there is nothing to play without steps', async () => {
    for (const [script, status, stops] of [
      ['push_back 1..3\npop_front 9\nback\n', /^1 line was refused; /, [4]],
      ['push_back 1\nget 5\npush_back 2\nget 9\nget 7\nsize\n', /^3 lines were refused; /, [2, 3]],
      ['pop_front\n', /^1 line was refused; /, []],
    ]) {
      const { page, seen } = await open(browser, '#' + new URLSearchParams({ script }));
      assert.match(await text(page, '#status-text'), status, script);
      const length = Number(await page.locator('#seek').getAttribute('max'));
      assert.equal(await page.locator('#play').isDisabled(), length === 0, script);
      await page.selectOption('#speed', '30');
      for (const stop of stops) {
        await page.click('#play');
        await until(page, () => document.querySelector('#play').textContent === 'play');
        assert.match(await where(page), new RegExp(`^Step ${stop} of ${length}: .* \u2014 line \\d+ was refused: `), script);
      }
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('at 390 by 844 the stepping controls stay on screen while stepping, and a store picked is near them', async () => {
    const { page, seen } = await open(browser, '#step=36', { width: 390, height: 844 });
    await page.locator('[data-tab="ring"]').click();
    await page.locator('[data-store="ring"] .note').scrollIntoViewIfNeeded();
    await page.locator('#forward').click();
    assert.match(await where(page), /^Step 37 /);
    for (const id of ['#back', '#forward', '#play']) {
      const box = await page.locator(id).boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 844, `${id} at y ${box.y}`);
    }
    assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page scrolled down to the ring store');
    // One store picked by its tab: its sentence is within two screens of
    // the top.
    for (const store of ['list', 'queue', 'ring']) {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.locator(`[data-tab="${store}"]`).click();
      assert.equal(await page.locator('[data-store]:visible').count(), 1);
      const note = await page.locator(`[data-store="${store}"] .note`).boundingBox();
      assert.ok(note.y + note.height <= 2 * 844, `the ${store} store's sentence ends at y ${note.y + note.height}`);
    }
    assertStayedHome(seen);
  });

  test('predict mode, from a link: a right and a wrong guess marked with the reason, the score kept, by keyboard, at both widths', async () => {
    for (const viewport of [{ width: 1280, height: 720 }, { width: 390, height: 844 }]) {
      const { page, seen } = await open(browser, '#predict&step=49', viewport);
      assert.ok(await page.locator('#predict').isVisible());
      assert.equal(await page.locator('#predict-mode').getAttribute('aria-pressed'), 'true');
      assert.match(await text(page, '#predict .question'), /^Predict step 50: get 26$/);
      // Step 50, get 26, in the list store: its sentence says block 3,
      // slot 1, 3 links walked.
      const form = '#predict form';
      await page.selectOption(`${form} [name=store]`, 'list');
      await page.fill(`${form} [name=block]`, '3');
      await page.fill(`${form} [name=slot]`, '1');
      await page.fill(`${form} [name=moved]`, '3');
      await page.keyboard.press('Enter');  // in a field, Enter shows the step
      await until(page, () => document.querySelector('#where').textContent.startsWith('Step 50 '));
      assert.equal(await page.locator('#predict .marks .right').count(), 3);
      assert.match(await text(page, '#predict .marks .reason'), /list store\): position 26 is .* block 3, slot 1; the list walks 3 links/);
      assert.match(await text(page, '#predict .score'), /3 of 3/);
      assert.match(await text(page, '#predict [role=status]'), /^Step 50, list store: 3 of 3 right/);
      // Step 51 in the queue store: the same walk is 10 block copies there.
      await page.selectOption(`${form} [name=store]`, 'queue');
      await page.fill(`${form} [name=slot]`, '2');
      await page.focus(`${form} [name=check]`);
      await page.keyboard.press('Enter');
      await until(page, () => document.querySelector('#where').textContent.startsWith('Step 51 '));
      assert.match(await text(page, '#predict .marks .wrong'), /blocks walked or block copies: you said 3, it was 10/);
      assert.equal(await page.locator('#predict .marks .right').count(), 2);
      assert.match(await text(page, '#predict .score'), /5 of 6/);
      assert.deepEqual(await axeFinds(page), [], `predict mode at ${viewport.width}px`);
      await page.waitForURL(/#predict&step=51$/);
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('axe-core finds no violations after Run, with refused lines, and with focus handed on', async () => {
    const { page, seen } = await open(browser, '#step=1', { width: 390, height: 844 });
    await page.fill('#editor', 'push_back 1..3\npop_front 9\nback\n');
    await page.click('#run');
    await until(page, () => document.body.dataset.ready && document.body.dataset.running === undefined);
    await page.keyboard.press('End');
    assert.deepEqual(await axeFinds(page), []);
    assertStayedHome(seen);
  });
});

// What each store's picture shows, against the native program's records:
// every mark comes from a step's events.
describe('the mechanics drawn from the records', () => {
  const own = (script, step) => '#' + new URLSearchParams({ script, step: String(step) });
  const sumCosts = (facts, record) => facts.costs.reduce((sum, kind) => sum + (record.cost?.[kind] ?? 0), 0);

  test('a read walks the links it lit, and the queue rotates 2 x num_blocks copies', async () => {
    // [script, step, every link walked is drawn]: reads beyond the first
    // block, and one so long that the trace tallies most of its moves.
    const cases = [['push_back 0..49\nget 35\n', 51, true], ['push_back 0..49\nget 12\n', 51, true],
      ['push_back 0..109\nset 95 7\n', 111, true], ['push_back 0..1999\nget 1500\n', 2001, false]];
    for (const [script, n, whole] of cases) {
      const steps = nativeSteps(script);
      const { list, queue } = steps[n - 1].stores;
      const { page, seen } = await open(browser, own(script, n));
      const walked = list.cost.blocks_walked;
      assert.ok(walked > 0, script);
      assert.equal(await text(page, '[data-store="list"] [data-walk-count]'), String(walked), script);
      if (whole) {
        assert.equal(await page.locator('[data-store="list"] [data-link][data-walked]').count(), walked, script);
        const links = await page.locator('[data-store="list"] [data-link]').count();
        assert.equal(links, steps[n - 1].counters.list.num_blocks - 1, `${script}: a link between each two blocks`);
      }
      const blocks = steps[n - 1].counters.queue.num_blocks;
      assert.equal(queue.cost.block_copies, 2 * blocks);
      assert.equal(await text(page, '[data-store="queue"] [data-rotation-copies]'), String(2 * blocks), script);
      assert.equal(await page.locator('[data-store="list"] [data-reached]').count(), 1, `${script}: the slot reached`);
      const [, , slot, value] = list.events.find(([kind]) => kind === 'read' || kind === 'written');
      assert.equal(await page.locator(`[data-store="list"] [data-reached][data-slot="${slot}"]`).textContent(), String(value));
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('a popped value is shown leaving, a discarded block leaves a ghost, renumbering is said', async () => {
    const script = 'push_back 0..25\npop_back\npop_back 6\npop_front 12\n';
    const steps = nativeSteps(script);
    const { facts } = nativeTrace(script);
    const { page, seen } = await open(browser, own(script, 0));
    const seek = page.locator('#seek');
    let ghosts = 0;
    let renumbered = 0;
    for (let n = 26; n <= steps.length; n++) {
      await seek.fill(String(n));
      for (const { name } of facts.stores) {
        const panel = `[data-store="${name}"]`;
        const events = steps[n - 1].stores[name].events ?? [];
        assert.deepEqual(await page.locator(`${panel} [data-removed]`).allTextContents(),
          events.filter(([kind]) => kind === 'removed').map(([, , , value]) => String(value)), `${name} at ${n}`);
        const discarded = events.filter(([kind]) => kind === 'discarded').length;
        assert.equal(await page.locator(`${panel} [data-ghost]`).count(), discarded, `${name} at ${n}`);
        ghosts += discarded;
        const shift = events.some(([kind]) => kind === 'renumbered');
        assert.equal(await page.locator(`${panel} .renumbered`).isVisible(), shift, `${name} at ${n}`);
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
      for (const tab of await page.locator('#store-tabs button').all()) {
        if (width < 700) await tab.click();
        const store = await tab.getAttribute('data-tab');
        const bad = await page.locator(`[data-store="${store}"] [data-block] .slot`).evaluateAll((slots) => slots.flatMap((slot) => {
          const box = slot.getBoundingClientRect();
          const row = slot.parentElement.getBoundingClientRect();
          const panel = slot.closest('[data-store]').getBoundingClientRect();
          const fits = slot.scrollWidth <= slot.clientWidth && box.left >= row.left - 0.5 && box.right <= row.right + 0.5 &&
            row.right <= panel.right + 0.5 && box.width > 0;
          return fits ? [] : [slot.textContent];
        }));
        assert.deepEqual(bad, [], `${store} at ${width}px`);
        assert.equal(await page.locator(`[data-store="${store}"] [data-block="1"] [data-slot="0"]`).textContent(), '-2147483648');
      }
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `the page is ${overflow}px wider than the screen at ${width}px`);
      assertStayedHome(seen);
      await page.close();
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
      await page.locator('#seek').fill(String(n));
      const ring = '[data-store="ring"]';
      assert.equal(await page.locator(`${ring} [data-ptr-slot]`).count(), layout.capacity, `step ${n}`);
      assert.equal(await page.locator(`${ring} [data-ptr-slot][data-start]`).getAttribute('data-ptr-slot'), String(layout.start));
      assert.equal(await page.locator(`${ring} [data-ptr-slot].used`).count(), blocks, `step ${n}`);
      if (growth) {
        grown += 1;
        const [, from, to, copied] = growth;
        assert.match(await text(page, `${ring} [data-grown]`), new RegExp(`${from} slots \u2192 ${to} slots, ${copied} pointers? copied`));
      } else assert.equal(await page.locator(`${ring} [data-grown]`).count(), 0);
    }
    assert.ok(grown >= 3);
    assert.notEqual(layout.start, 0, 'the script moves the start');
    assertStayedHome(seen);
  });

  test("the chart marks each store's cost at the step shown, and a click seeks", async () => {
    const { facts } = nativeTrace('demo\n');
    const ops = nativeSteps('demo\n');
    const { page, seen } = await open(browser);
    for (const n of [36, 40, 49, 100]) {
      await page.locator('#seek').fill(String(n));
      for (const { name } of facts.stores) {
        const point = page.locator(`[data-chart] [data-point="${name}"]`);
        assert.equal(await point.getAttribute('data-step'), String(n));
        assert.equal(await point.getAttribute('data-cost'), String(sumCosts(facts, ops[n - 1].stores[name])), `${name} at ${n}`);
      }
    }
    assert.equal(await page.locator('[data-chart] polyline').count(), 2 * facts.stores.length);
    const box = await page.locator('[data-chart]').boundingBox();
    await page.locator('[data-chart]').click({ position: { x: box.width * 0.5, y: box.height * 0.3 } });
    const [, shown] = (await where(page)).match(/^Step (\d+) of/);
    assert.ok(Math.abs(Number(shown) - ops.length / 2) <= 1, `a click half-way went to step ${shown}`);
    assertStayedHome(seen);
  });

  test('the listing: a line goes to its first step, the demonstration by stage, the page kept still', async () => {
    const script = 'push_back 1..3\nsize\npop_front 9\npush_front 0\nget 2\n';
    const { page, seen } = await open(browser, own(script, 0));
    // Line 3 is refused: it goes to the step before it.
    for (const [line, step] of [[5, 6], [2, 4], [1, 1], [3, 4], [4, 5]]) {
      await page.locator(`#listing [data-line="${line}"]`).click();
      assert.match(await where(page), new RegExp(`^Step ${step} of 6`), `line ${line}`);
    }
    await page.click('#demo');
    await until(page, () => document.body.dataset.running === undefined);
    const { steps } = nativeTrace('demo\n');
    const ran = steps.filter((s) => s.error === undefined);
    const stages = ran.flatMap((s, i) => (s.stage ? [[s.stage, i + 1]] : []));
    assert.deepEqual(await page.locator('#listing [data-stage]').evaluateAll((h) => h.map((s) => s.dataset.stage)), stages.map(([name]) => name));
    assert.deepEqual(await page.locator('#listing [data-step]').allTextContents(), ran.map((s) => s.operation));
    // The panels keep the tallest height they have had in the run: once
    // the stages have been seen, stepping moves nothing below them.
    for (const [, first] of stages) await page.locator('#seek').fill(String(first));
    for (const [name, first] of stages) {
      await page.locator(`#listing [data-stage="${name}"] [data-step="${first}"]`).click();
      assert.match(await where(page), new RegExp(`^Step ${first} of`));
      assert.equal(await page.locator('#listing .stage.current').getAttribute('data-stage'), name);
      // Stepping keeps the listing where it is on the screen (the click may
      // have scrolled the page to it).
      const top = () => page.evaluate(() => Math.round(document.querySelector('#listing').getBoundingClientRect().top));
      const still = await top();
      await page.keyboard.press('End');
      await page.waitForTimeout(50);
      assert.ok(await page.locator('#listing [data-step].current').evaluate((item) => {
        const box = item.closest('#listing').getBoundingClientRect();
        const at = item.getBoundingClientRect();
        return at.top >= box.top - 1 && at.bottom <= box.bottom + 1;
      }), 'the current operation is in view');
      assert.equal(await top(), still, 'the listing did not move');
    }
    assertStayedHome(seen);
  });

  // A long listing is built a slice at a time: what arrives for a line not
  // listed yet (its refusal, being current) is drawn once it is.
  test('the listing of a long script lists every line, its refusals and the current one', async () => {
    // Lines 501, 1501, ... 9501 are refused: 3 + 9999 - 10 steps.
    const lines = Array.from({ length: 10000 }, (_, i) => (i % 1000 === 500 ? 'pop_front 9' : 'size'));
    lines[0] = 'push_back 1..3';
    const script = lines.join('\n') + '\n';
    const { page, seen } = await open(browser, own(script, 999999));
    await until(page, () => document.querySelectorAll('#listing [data-line]').length === 10000);
    assert.match(await where(page), /^Step 9992 of 9992/);
    const last = page.locator('#listing [data-line="10000"]');
    assert.equal(await last.getAttribute('aria-current'), 'step');
    assert.match(await last.getAttribute('class'), /current/);
    assert.deepEqual(await page.locator('#listing .error').evaluateAll((items) => items.map((item) => item.dataset.line)),
      ['501', '1501', '2501', '3501', '4501', '5501', '6501', '7501', '8501', '9501']);
    assert.equal(await page.locator('#listing [aria-current]').count(), 1);
    // In view inside its own box.
    assert.ok(await last.evaluate((item) => {
      const box = item.closest('#listing').getBoundingClientRect();
      const at = item.getBoundingClientRect();
      return at.top >= box.top - 1 && at.bottom <= box.bottom + 1;
    }), 'the current line is in view');
    await page.locator('#listing [data-line="5000"]').click();
    assert.match(await where(page), /^Step 4997 of 9992/);
    assertStayedHome(seen);
  });

  // The listing is one stop in the tab order: Up, Down, Home and End move
  // among its lines and the operations a line lists, Enter and Space go to
  // the step; Left and Right still step the page.
  test('the listing by keyboard: one tab stop, the arrows move, Enter and Space go to the step', async () => {
    const script = 'push_back 1..3\nsize\npop_front 9\npush_front 0\nget 2\n';
    const { page, seen } = await open(browser, own(script, 0));
    const focused = () => page.evaluate(() => document.activeElement.dataset.line ?? document.activeElement.dataset.step ?? document.activeElement.id);
    await page.locator('#editor').focus();
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), '1', 'the listing is one stop, at its first line');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), '3');
    await page.keyboard.press('Enter');  // a refused line: the step before it
    assert.match(await where(page), /^Step 4 of 6/);
    await page.keyboard.press('End');
    assert.equal(await focused(), '5');
    await page.keyboard.press(' ');
    assert.match(await where(page), /^Step 6 of 6/);
    assert.equal(await page.locator('#play').textContent(), 'play', 'Space went to the line, not to play');
    await page.keyboard.press('ArrowLeft');
    assert.match(await where(page), /^Step 5 of 6/);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(), '1');
    // Tabbing away and back lands on the line last focused; elsewhere the
    // page's keys are the page's.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), '1');
    await page.locator('#forward').focus();
    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 6 of 6/);
    // The demonstration's operations are reached the same way.
    await page.click('#demo');
    await until(page, () => document.body.dataset.running === undefined);
    await page.locator('#listing [data-line="1"]').focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), '2');
    await page.keyboard.press('Enter');
    assert.match(await where(page), /^Step 2 of /);
    assertStayedHome(seen);
  });

  test("the demonstration copied into the editor runs the demonstration's operations", async () => {
    const { page, seen } = await open(browser);
    await page.click('#copy-demo');
    await until(page, () => document.querySelector('#editor').value !== 'demo\n');
    const copied = await page.locator('#editor').inputValue();
    assert.deepEqual(nativeSteps(copied).map((s) => s.operation), nativeSteps('demo\n').map((s) => s.operation));
    // What closes a print stays with its stage: right after the print,
    // before the next stage's heading.
    const lines = copied.split('\n');
    const ends = lines.flatMap((line, i) => (line === '# ===End of Q' ? [lines[i - 1]] : []));
    assert.deepEqual(ends, ['print', 'print'], 'each "===End of Q" follows the print it closes');
    await page.click('#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.equal(await page.locator('#seek').getAttribute('max'), String(nativeSteps('demo\n').length));
    assertStayedHome(seen);
  });

  test('motion decorates a step already drawn whole, and is off when switched off or reduced', async () => {
    const script = 'push_back 0..49\nget 35\n';
    const walked = nativeSteps(script)[50].stores.list.cost.blocks_walked;
    // [emulated preference, motion switch on, animations expected]
    for (const [reducedMotion, on, moving] of [['no-preference', true, true], ['no-preference', false, false], ['reduce', true, false]]) {
      const { page, seen } = await open(browser, own(script, 50), undefined, (p) => p.emulateMedia({ reducedMotion }));
      if (!on) {
        await page.locator('#motion').uncheck();
        await page.evaluate(() => document.activeElement.blur());  // the page's keys again
      }
      // Whether any mark animates is caught as it starts: on a loaded
      // machine a short animation may be over before the page is asked.
      await page.evaluate(() => {
        window.animated = 0;
        document.addEventListener('animationstart', () => { window.animated += 1; });
      });
      await page.keyboard.press('ArrowRight');
      // At once, in the same task as the key: the marks are final.
      const now = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
        lit: document.querySelectorAll('[data-store="list"] [data-walked]').length,
        copies: document.querySelector('[data-store="queue"] [data-rotation-copies]').textContent,
        animations: window.animated + document.getAnimations().length,
      }))));
      assert.equal(now.lit, walked);
      assert.equal(now.copies, String(2 * nativeSteps(script)[50].counters.queue.num_blocks));
      assert.equal(now.animations > 0, moving, `${reducedMotion}, motion ${on ? 'on' : 'off'}`);
      assertStayedHome(seen);
      await page.close();
    }
  });

  test('on a phone, a tab a store shows that store and hides the others, near the top', async () => {
    const { page, seen } = await open(browser, '#step=41', { width: 390, height: 844 });
    const names = await page.locator('#store-tabs button').evaluateAll((b) => b.map((x) => x.dataset.tab));
    assert.equal(names.length, 3);
    for (const name of [...names].reverse()) {
      await page.locator(`#store-tabs [data-tab="${name}"]`).click();
      assert.equal(await page.locator(`#store-tabs [data-tab="${name}"]`).getAttribute('aria-pressed'), 'true');
      for (const other of names) assert.equal(await page.locator(`[data-store="${other}"]`).isVisible(), other === name);
      const top = await page.locator(`[data-store="${name}"] .note`).evaluate((note) => note.getBoundingClientRect().bottom + window.scrollY);
      assert.ok(top < 2 * 844, `${name}'s sentence is ${top}px down`);
    }
    assertStayedHome(seen);
  });
});

describe('the jumps, the position arithmetic, the legend', () => {
  const own = (script, step) => '#' + new URLSearchParams({ script, step: String(step) });
  const jump = (kind, dir) => `button[data-jump="${kind}"][data-dir="${dir}"]`;
  const hasEvent = (step, kinds, name = null) => Object.entries(step.stores)
    .some(([store, record]) => (name === null || store === name) && (record.events ?? []).some(([kind]) => kinds.includes(kind)));

  test('a stage, and the next and previous block-discarded or rotating step, are where the records say, by keyboard', async () => {
    const ops = nativeSteps('demo\n');
    const { page, seen } = await open(browser, '#step=0');
    const stages = ops.flatMap((s, i) => (s.stage === undefined ? [] : [[s.stage, i + 1]]));
    assert.equal(stages.length, 9);
    assert.deepEqual(await page.locator('#stage-jump option').allTextContents(),
      ['outside the stages', ...stages.map(([name, n]) => `${name} (from step ${n})`)]);
    for (const [name, n] of [stages[6], stages[1], stages[8]]) {
      await page.selectOption('#stage-jump', { label: `${name} (from step ${n})` });
      assert.match(await where(page), new RegExp(`^Step ${n} of`), name);
    }
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.locator('#stage-jump').inputValue(), '8', 'the list follows the stage shown');
    // Each kind, from the step after the first in the trace: forward with
    // Enter on the focused button to its last, back with Space to its first.
    const kinds = [['discarded', (s) => hasEvent(s, ['discarded'])], ['rotated', (s) => hasEvent(s, ['out', 'back'], 'queue')],
      ['added', (s) => hasEvent(s, ['added'])]];
    for (const [kind, is] of kinds) {
      const expected = ops.flatMap((s, i) => (is(s) ? [i + 1] : []));
      assert.ok(expected.length >= 3, kind);
      await page.locator('#seek').fill('0');
      await page.focus(jump(kind, 'next'));
      for (const n of expected) {
        await page.keyboard.press('Enter');
        assert.match(await where(page), new RegExp(`^Step ${n} of`), `next ${kind}`);
      }
      assert.ok(await page.locator(jump(kind, 'next')).isDisabled(), `no ${kind} after the last`);
      assert.match(await text(page, jump(kind, 'next')), /none after this step/);
      assert.equal(await page.evaluate(() => document.activeElement.dataset.dir), 'back', 'focus went the other way');
      for (const n of expected.slice(0, -1).reverse()) {
        await page.keyboard.press(' ');
        assert.match(await where(page), new RegExp(`^Step ${n} of`), `previous ${kind}`);
      }
      assert.ok(await page.locator(jump(kind, 'back')).isDisabled());
      assert.match(await text(page, jump(kind, 'back')), /none before this step/);
    }
    // Predict mode asks whether the next step adds or discards a block:
    // the jumps, which would tell, are put away until it ends.
    await page.click('#predict-mode');
    assert.ok(await page.locator('.jumps').isHidden(), 'no jumps in predict mode');
    await page.click('#predict-mode');
    assert.ok(await page.locator('.jumps').isVisible());
    assertStayedHome(seen);
  });

  test('a run with no stages and no rotation says so on its jumps', async () => {
    const { page, seen } = await open(browser, own('push_back 1..3\nfront\n', 2));
    assert.ok(await page.locator('#stage-jump').isDisabled());
    assert.equal(await page.locator('#stage-jump option').allTextContents().then((t) => t.join()), 'no stages in this run');
    for (const dir of ['back', 'next']) {
      assert.ok(await page.locator(jump('rotated', dir)).isDisabled());
      assert.ok(await page.locator(jump('discarded', dir)).isDisabled());
    }
    assert.equal(await text(page, '[data-jump="rotated"] .jump-count'), '(none)');
    assert.ok(await page.locator(jump('added', 'back')).isEnabled(), 'step 1 added the block');
    assertStayedHome(seen);
  });

  test('the position arithmetic names the slot reached, and how each store reached its block, at both widths', async () => {
    // [script, step, position]: reads and writes in and beyond block 0,
    // and the pushes' writes at either end.
    const cases = [['push_back 0..49\nget 35\n', 51, 35], ['push_back 0..49\nget 3\n', 51, 3],
      ['push_back 0..109\nset 95 7\n', 111, 95], ['push_back 0..29\npush_front 5\n', 31, 0], ['push_back 0..29\n', 30, 29]];
    for (const [script, n, position] of cases) {
      const step = nativeSteps(script)[n - 1];
      for (const width of [1280, 390]) {
        const { page, seen } = await open(browser, own(script, n), { width, height: 844 });
        for (const store of ['list', 'queue', 'ring']) {
          const panel = `[data-store="${store}"]`;
          if (width < 700) await page.locator(`#store-tabs [data-tab="${store}"]`).click();
          const reached = page.locator(`${panel} [data-reached]`);
          assert.equal(await reached.count(), 1, `${script} ${store}`);
          const slot = Number(await reached.getAttribute('data-slot'));
          const block = Number(await reached.evaluate((cell) => cell.closest('[data-block]').dataset.block));
          const head = step.counters[store].head_pos;
          const row = block * 10 + slot;
          assert.equal(row, position + head, `${script} ${store}: the picture's slot is the operation's position`);
          const caption = await text(page, `${panel} [data-arithmetic]`);
          assert.ok(caption.startsWith(`position ${position} \u2192 row slot ${position} + head_pos ${head} = ${row} \u2192 ` +
            `block ${row} / 10 = ${block}, slot ${row} % 10 = ${slot}; `), `${store}: ${caption}`);
          // Marked alike: the slot's number above it, and its block's label.
          assert.deepEqual(await page.locator(`${panel} [data-block="${block}"] .slot-numbers .aimed`).allTextContents(), [String(slot)]);
          assert.equal(await page.locator(`${panel} .slot-numbers .aimed`).count(), 1);
          const { cost } = step.stores[store];
          if (store === 'list' && cost?.blocks_walked) assert.match(caption, new RegExp(`walks ${cost.blocks_walked} links? to reach block ${block}`));
          if (store === 'list' && !cost?.blocks_walked) assert.match(caption, /reached directly, no link walked/);
          if (store === 'queue' && cost?.block_copies) assert.match(caption, new RegExp(`: ${cost.block_copies} block copies`));
          if (store === 'ring') {
            const pointer = await page.locator(`${panel} [data-reached-pointer]`).getAttribute('data-ptr-slot');
            assert.match(caption, new RegExp(`block ${block}'s pointer at slot .* = ${pointer} `));
          }
          const fits = await page.locator(`${panel} [data-arithmetic]`).evaluate((p) => p.scrollWidth <= p.clientWidth &&
            p.getBoundingClientRect().right <= p.closest('[data-store]').getBoundingClientRect().right);
          assert.ok(fits, `${store} at ${width}px: the arithmetic fits its panel`);
        }
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `${width}px: the page is ${overflow}px too wide`);
        assertStayedHome(seen);
        await page.close();
      }
    }
  });

  test("the legend's marks look as the panels' do, its glossary covers the trace's counters and costs, and axe finds nothing", async () => {
    // Step 27 reads beyond block 0 (a walk, a rotation, a pointer used);
    // step 33 discards the last block (a ghost).
    const script = 'push_back 0..25\nget 15\npop_back 6\n';
    const { facts } = nativeTrace(script);
    const { page, seen } = await open(browser, own(script, 27));
    await page.locator('#motion').uncheck();  // computed styles at rest
    await page.locator('#legend summary').click();
    const terms = await page.locator('#legend [data-term]').evaluateAll((dts) => dts.map((dt) => dt.dataset.term));
    for (const name of [...facts.counters, ...facts.costs, 'row slot']) assert.ok(terms.includes(name), `the glossary explains ${name}`);
    const look = (selector) => page.locator(selector).first().evaluate((node) => {
      const style = getComputedStyle(node);
      return ['backgroundColor', 'color', 'boxShadow', 'textDecorationLine', 'borderTopStyle', 'borderTopColor', 'borderTopWidth', 'fontWeight']
        .map((property) => `${property}: ${style[property]}`);
    });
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
      await page.locator('#seek').fill(String(n));
      assert.deepEqual(await look(inLegend), await look(inPanel), inLegend);
    }
    for (const [hash, width] of [[own(script, 0), 1280], ['#step=49', 390]]) {
      const opened = await open(browser, hash, { width, height: 844 });
      await opened.page.locator('#legend summary').click();
      assert.deepEqual(await axeFinds(opened.page), [], `${hash.slice(0, 30)} at ${width}px, the legend open`);
      assertStayedHome(opened.seen);
    }
    assertStayedHome(seen);
  });
});
