// The explorer page in a real browser, the engine in the page: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { browser, usingBrowser, open, release, own, assertSameText, assertStayedHome, text, where, until, nativeSteps, cancelAtFirstProgress, ready, attr, choose, click, count, disabled, fill, value, all } from './page-helpers.mjs';
import { inlined, nativeJson, pageJson, pageStream } from './page-engine.mjs';

usingBrowser();

describe('the engine in the page', () => {
  // Over the page's limits in lines, and in bytes (a 1.5 MB script is
  // refused by the same check: see the engine's own tests), with the
  // engine's own refusal, naming the limit passed.
  const tooLarge = ['size\n'.repeat(12000), `${'#'.repeat(4000)}\n`.repeat(70)];

  test('a typed script with an error shows it on its line and runs the rest', async () => {
    const { page, seen } = await open(browser);
    await fill(page, '#editor', 'push_back 1..3\npop_front 9\nback\n');
    await click(page, '#run');
    // The line is listed before its refusal arrives: wait for the run.
    await until(page, () => document.body.dataset.running === undefined);
    const bad = '#listing li[data-line="2"]';
    assert.match(await attr(page, bad, 'class'), /error/);
    assert.match(await text(page, bad), /the deque holds 3 elements, fewer than 9; nothing was removed/);
    assert.doesNotMatch(await attr(page, '#listing li[data-line="3"]', 'class') ?? '', /error/);
    await click(page, '#last');  // the page's keys do not act while focus is on Run
    assert.match(await where(page), /^Step 4 of 4: back \(line 3: back\)/);
    assert.match(await text(page, '[data-store="list"] .output .current'), /^3\n$/);
    // The link carries the script: opened afresh, it lands on the same step.
    await page.waitForURL(/script=.*step=4$/);
    const shared = await browser.newPage();
    await shared.goto(page.url());
    await ready(shared);
    assert.match(await where(shared), /^Step 4 of 4: back/);
    assert.equal(await text(shared, '[data-store="queue"] [data-counter="len"]'), '3');
    assertStayedHome(seen);
  });

  // The page's engine, run in node (see page-engine.mjs): what its
  // worker is handed, chunk by chunk, is the native trace's header and
  // steps, byte for byte.
  test("the page's engine writes the native program's JSON, byte for byte", async () => {
    const scripts = ['demo\n', readFileSync(new URL('../../tests/data/explore/every-command.script', import.meta.url), 'utf8'),
      'push_back 1..30\nget 25\npop_front 99\nset 3 x\nprint\n', 'push_back 0..2999\nget 1500\nreset\npop_back\n'];
    for (const script of scripts) {
      const native = nativeJson(script);
      assertSameText(await pageJson(script), native, `the page's trace of ${JSON.stringify(script.slice(0, 40))}`);
      assert.equal((await pageStream(script)).refusal, '');
    }
  });

  // The page carries the demonstration's trace, written by its own engine
  // when it was built, so that it is drawn before the worker has started.
  test("the demonstration's trace in the page is its engine's, and is drawn with no worker at all", async () => {
    assert.equal(inlined('demo-trace'), (await pageStream('demo\n')).text);
    const noWorker = (page) => page.addInitScript(() => {
      window.Worker = class { postMessage() {} terminate() {} };
    });
    const { page, seen } = await open(browser, '#step=37', undefined, noWorker);
    const steps = nativeSteps('demo\n').length;
    assert.match(await where(page), new RegExp(`^Step 37 of ${steps}: print`));
    assert.equal(await text(page, '[data-store="queue"] [data-rotation-copies]'), '310');
    assertStayedHome(seen);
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
    assert.equal(await attr(page, '#seek', 'max'), String(ops.length));
    assert.match(await text(page, '#listing li[data-line="2"]'), /"2\?" is not a number/);
    await page.keyboard.press('End');
    assert.match(await where(page), new RegExp(`^Step ${ops.length} of ${ops.length}: size \\(line 4`));
    assert.equal(await text(page, '[data-store="list"] [data-counter="len"]'), '2');
    assertStayedHome(seen);
  });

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
      assert.equal(await count(page, '#listing li'), 0);
      assert.equal((await value(page, '#editor')).length, huge.length, 'the script stays in the editor');
    }
    await fill(page, '#editor', 'push_back 1..3\n');
    await click(page, '#run');
    await until(page, () => document.body.dataset.running === undefined);
    await click(page, '#last');
    assert.match(await where(page), /^Step 3 of 3: push_back 3/);
    assertStayedHome(seen);
  });

  // A link to one is refused before anything lays it out: the editor keeps
  // what it had, and the address is left as it came, never written over.
  test('a link to a script too large for the page is refused before the editor or the address takes it', async () => {
    const { page, seen } = await open(browser, '#' + new URLSearchParams({ script: 'push_back 1..3\n', step: '2' }));
    const typed = await value(page, '#editor');
    for (const huge of tooLarge) {
      const link = '#' + new URLSearchParams({ script: huge, step: '3' });
      await page.evaluate((hash) => { location.hash = hash; }, link);
      await until(page, () => /^This script has/.test(document.querySelector('#status-text').textContent));
      assert.equal(await text(page, '#status-text'), (await pageStream(huge)).refusal);
      assert.equal(await value(page, '#editor'), typed);
      assert.equal(await count(page, '#listing li'), 0);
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
      await click(page, '#forward', { force: true });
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
    // does not decide it; the worst is in the message. The bound tells a
    // page that answers between chunks from one blocked for the whole run,
    // seconds, even on a machine loaded many times over; how fast it
    // answers is web/bench/long-tasks.mjs's to measure.
    const clicks = watched.clicks.sort((a, b) => a - b);
    assert.ok(clicks.length >= 3, `${clicks.length} clicks landed while the engine ran`);
    assert.ok(clicks[clicks.length >> 1] < 1500, `clicks handled after ${clicks.map((ms) => ms.toFixed(0)).join(', ')} ms`);

    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 100000 of 100000: push_back 100000 /);
    assert.deepEqual(await shown(), native[native.length - 1].counters);
    // A long deque is drawn as its ends and the block the step reached.
    const list = '[data-store="list"]';
    assert.ok(await count(page, `${list} [data-block]`) <= 13);
    const blocks = native[native.length - 1].counters.list.num_blocks;
    assert.equal(await all(page, `${list} [data-block]`, (blocks) => blocks.at(-1).dataset.block), String(blocks - 1));
    const [, , slot, value] = native[native.length - 1].stores.list.events.find(([kind]) => kind === 'written');
    assert.equal(await text(page, `${list} [data-block="${blocks - 1}"] [data-slot="${slot}"]`), String(value));

    // Cancelled as soon as its progress shows.
    await cancelAtFirstProgress(page, { script });
    await until(page, () => document.body.dataset.running === undefined);
    const status = await text(page, '#status-text');
    assert.match(status, /^Cancelled after [\d\u2009]+ operations/);
    const kept = Number(await attr(page, '#seek', 'max'));
    assert.ok(kept > 0 && kept < 100000, status);
    await page.keyboard.press('End');
    assert.match(await where(page), new RegExp(`^Step ${kept} of ${kept}: `));
    assert.deepEqual(await shown(), native[kept - 1].counters, 'the steps so far replay');
    await fill(page, '#editor', 'push_back 7\nback\n');
    await click(page, '#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.equal(await attr(page, '#seek', 'max'), '2');
    assertStayedHome(seen);
  });

  test('a link asking for more than the budget is refused at its line, at once', async () => {
    const { page, seen } = await open(browser, '#script=size%0Apush_back%201..100000&step=1e3');
    assert.match(await text(page, '#listing li[data-line="2"]'),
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
    await until(page, (re) => new RegExp(re).test(document.querySelector('#status-text').textContent), cannot.source);
    await fill(page, '#editor', 'push_back 1\n');
    await click(page, '#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.match(await text(page, '#status-text'), cannot);
    assertStayedHome(seen);
  });

  test("the page's list of commands is the interpreter's own help", async () => {
    const { page, seen } = await open(browser);
    const native = execFileSync(process.env.DEQUE_EXPLORE, ['--quiet'], { input: 'help\n' }).toString();
    // The demonstration is drawn from the page's own copy of its trace,
    // before the worker has started: the help comes when it has.
    await until(page, (first) => document.querySelector('#help').textContent.startsWith(first), native.split('\n')[0]);
    assert.equal(await text(page, '#help'), native);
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
      const length = Number(await attr(page, '#seek', 'max'));
      assert.equal(await disabled(page, '#play'), length === 0, script);
      await choose(page, '#speed', '30');
      for (const stop of stops) {
        await click(page, '#play');
        await until(page, () => document.querySelector('#play').textContent === 'play');
        assert.match(await where(page), new RegExp(`^Step ${stop} of ${length}: .* \u2014 line \\d+ was refused: `), script);
      }
      assertStayedHome(seen);
      await release(page);
    }
  });
});
