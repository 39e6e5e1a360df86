// How big the explorer page is and how fast it draws, in headless chromium,
// against the page's goals: the first step drawn (from the start of
// navigation, engine start included) and the start of the frame that shows
// it, every step in, the JavaScript heap the
// trace then holds (after a full collection), the main thread's longest
// stall while the steps arrive, and the time to draw one step (the input
// handled and laid out) stepping forward, stepping back and seeking with
// the slider; then, with the page's motion switch off, the time to draw
// each step stepping forward through the run (every step of a short run, a
// thousand of a long one), against the goal of a frame (16 ms) a step;
// then, at 1280 by 800, play at 30 steps a second (the steps a second it
// keeps, and the frames' spacing from requestAnimationFrame's timestamps,
// against none over 50 ms) and a step's moves played one at a time (a
// move handled and laid out, against a frame, 16.7 ms), with the main
// thread's CPU time for each. Each page is opened in a window that has
// finished opening (settledPage). A benchmark, not a test: it prints numbers.
// Usage: node web/bench/page-bench.mjs   (after script/bootstrap test)
//        DEQUE_EXPLORER_PAGE=old.html node web/bench/page-bench.mjs   (another page)
import { statSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { PAGE, PAGE_URL, launch, settledPage } from '../tests/browser.mjs';

const ROUNDS = Number(process.env.ROUNDS || 3);  // page loads per script; the fastest is kept
const STEPS = 200;     // steps drawn per kind of move and load
const STILL_STEPS = 1000;  // steps drawn with motion off, per load
const PLAY_MS = 4000;      // play at 30 steps a second, per load
const MOVES = 400;         // moves played one at a time, per load

const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const median = (xs) => quantile(xs, 0.5);

// 100 000 operations with reads: 50 000 pushes, then reads at random
// places (a whole rotation each on the queue store) between pushes and pops
// at the ends, within the page's limits of lines, bytes and copies.
function mixWithReads() {
  const lines = ['push_back 0..49999'];
  let ops = 50000;
  let x = 1;
  while (ops + 33 <= 100000) {
    x = (x * 48271) % 2147483647;
    lines.push(`get ${x % 49000}`, 'push_back 1..16', 'pop_front 16');
    ops += 33;
  }
  lines.push(`push_back 1..${100000 - ops}`);
  return lines.join('\n') + '\n';
}

async function measure(browser, name, hash) {
  const loads = [];
  const moves = { forward: [], back: [], seek: [] };
  const still = [];
  for (let round = 0; round < ROUNDS; round++) {
    const page = await settledPage(browser, { viewport: { width: 1280, height: 720 } });
    // The main thread's stalls until every step is in: a 10 ms timer's
    // lateness, kept with when it ended, so that the stalls while steps
    // arrive (from the first step drawn on) can be told from the page's start.
    await page.addInitScript(() => {
      let last = performance.now();
      window.stalls = [];
      const timer = setInterval(() => {
        const now = performance.now();
        if (now - last > 20) window.stalls.push([now, now - last - 10]);
        last = now;
        if (document.body?.dataset.ready) clearInterval(timer);
      }, 10);
    });
    await page.goto(PAGE_URL + hash);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 300000 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    loads.push(await page.evaluate((heap) => {
      const first = performance.getEntriesByName('explorer-first-step')[0]?.startTime ?? NaN;
      const worst = (from) => Math.max(0, ...window.stalls.filter(([end, ms]) => end - ms >= from).map(([, ms]) => ms));
      return {
        first, frame: performance.getEntriesByName('explorer-first-frame')[0]?.startTime ?? NaN,
        all: performance.getEntriesByName('explorer-ready')[0].startTime, heap,
        start: worst(0), arriving: Number.isNaN(first) ? NaN : worst(first),
      };
    }, usedSize / 1e6));
    const total = Number(await page.locator('#seek').getAttribute('max'));
    const timed = await page.evaluate(({ count, total }) => {
      const time = (act) => {
        const start = performance.now();
        act();
        void document.body.offsetHeight;  // include the layout the step causes
        return performance.now() - start;
      };
      const key = (name) => document.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true }));
      const seek = document.querySelector('#seek');
      const to = (n) => { seek.value = String(n); seek.dispatchEvent(new Event('input')); };
      const out = { forward: [], back: [], seek: [] };
      let x = 7;
      for (let i = 0; i < count; i++) {
        x = (x * 48271) % 2147483647;
        const n = x % (total + 1);
        out.seek.push(time(() => to(n)));
        if (i % 20 === 0) to(Math.max(0, n - 20));  // forward from here
        out.forward.push(time(() => key('ArrowRight')));
      }
      for (let i = 0; i < count; i++) {
        if (i % 20 === 0) { x = (x * 48271) % 2147483647; to(x % (total + 1)); }
        out.back.push(time(() => key('ArrowLeft')));
      }
      return out;
    }, { count: total > 0 ? STEPS : 0, total });
    for (const kind of Object.keys(moves)) moves[kind].push(...timed[kind]);
    // Motion off: what a step costs to draw whole, with no mark animating.
    // A run no longer than STILL_STEPS is stepped through from its start;
    // a longer one, in stretches of 50 steps from places spread over it.
    await page.locator('#motion').uncheck();
    still.push(...await page.evaluate(({ count, total }) => {
      const key = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      const seek = document.querySelector('#seek');
      const to = (n) => { seek.value = String(n); seek.dispatchEvent(new Event('input')); };
      document.activeElement?.blur();
      const out = [];
      for (let i = 0; i < Math.min(count, total); i++) {
        if (i % 50 === 0) to(total <= count ? i : Math.floor((i / count) * (total - 50)));
        const start = performance.now();
        key();
        void document.body.offsetHeight;
        out.push(performance.now() - start);
      }
      return out;
    }, { count: STILL_STEPS, total }));
    await page.close();
  }
  const best = (key) => Math.min(...loads.map((l) => l[key]));
  const all = [...moves.forward, ...moves.back, ...moves.seek];
  return {
    name, first: best('first'), frame: best('frame'), all: best('all'), heap: Math.max(...loads.map((l) => l.heap)),
    start: best('start'), arriving: best('arriving'),
    forward: median(moves.forward), back: median(moves.back), seek: median(moves.seek),
    worst: all.length ? Math.max(...all) : NaN,
    still: { steps: still.length / ROUNDS, median: median(still), p95: quantile(still, 0.95), worst: Math.max(...still) },
  };
}

// The main thread's busy time so far, in ms (CDP's TaskDuration).
async function busy(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return 1000 * metrics.find((m) => m.name === 'TaskDuration').value;
}

// Play at 30 steps a second from step `from` for PLAY_MS, then a step's
// moves one at a time from the same step: each load's figures, the worst
// load's kept for the frames and the moves.
async function playing(browser, name, hash, from) {
  const rounds = [];
  for (let round = 0; round < ROUNDS; round++) {
    const page = await settledPage(browser, { viewport: { width: 1280, height: 800 } });
    await page.goto(PAGE_URL + hash);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 300000 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.evaluate((n) => { location.hash = location.hash.includes('step=') ? location.hash.replace(/step=\d+/, `step=${n}`) : `#step=${n}`; }, from);
    await page.waitForFunction((n) => document.querySelector('#seek').value === String(n), from);
    await page.selectOption('#speed', '30');
    const before = await busy(cdp);
    const played = await page.evaluate(async (ms) => {
      const frames = [];
      let on = true;
      const tick = (t) => { frames.push(t); if (on) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      const seek = document.querySelector('#seek');
      const first = Number(seek.value);
      document.querySelector('#play').click();
      const start = performance.now();
      await new Promise((resolve) => setTimeout(resolve, ms));
      const steps = Number(seek.value) - first;
      const span = performance.now() - start;
      document.querySelector('#play').click();
      on = false;
      const gaps = frames.slice(1).map((t, i) => t - frames[i]);
      return { steps, span, frames: frames.length, gaps };
    }, PLAY_MS);
    const playBusy = (await busy(cdp)) - before;
    // The address follows the step a moment later; a hash set before it has
    // would be overwritten, or be the same and go nowhere.
    await page.waitForFunction(() => new URLSearchParams(location.hash.slice(1)).get('step') === document.querySelector('#seek').value);
    await page.evaluate((n) => { location.hash = location.hash.includes('step=') ? location.hash.replace(/step=\d+/, `step=${n}`) : `#step=${n}`; }, from);
    await page.waitForFunction((n) => document.querySelector('#seek').value === String(n), from);
    const movesBefore = await busy(cdp);
    const moves = await page.evaluate((count) => {
      document.activeElement?.blur();
      const out = [];
      for (let i = 0; i < count; i++) {
        const start = performance.now();
        document.dispatchEvent(new KeyboardEvent('keydown', { key: '.', bubbles: true }));
        void document.body.offsetHeight;  // the layout the move causes
        out.push(performance.now() - start);
      }
      return out;
    }, MOVES);
    const movesBusy = (await busy(cdp)) - movesBefore;
    rounds.push({ ...played, playBusy, moves, movesBusy });
    await page.close();
  }
  const all = (key) => rounds.flatMap((r) => r[key]);
  const gaps = all('gaps');
  const moves = all('moves');
  // requestAnimationFrame's times fall on the display's vsyncs, so a gap is
  // a whole number of vsyncs, give or take microseconds: three of them at
  // 60 Hz are 50 ms, measured as 49.99 or 50.01, and the next gap longer
  // is 66.7 ms. So a gap over 50 ms is one over 50 ms by half a vsync (the
  // vsync read as the shortest gaps' length); the gaps of 50 ms are counted
  // beside them.
  const vsync = quantile(gaps, 0.1);
  const over50 = gaps.filter((g) => g > 50 + vsync / 2).length;
  return {
    name,
    rate: Math.min(...rounds.map((r) => (1000 * r.steps) / r.span)),
    gapMedian: median(gaps), gapWorst: Math.max(...gaps), over50,
    at50: gaps.filter((g) => g > 50 - vsync / 2).length - over50,
    frames: rounds.reduce((sum, r) => sum + r.frames, 0),
    busyPerFrame: rounds.reduce((sum, r) => sum + r.playBusy, 0) / rounds.reduce((sum, r) => sum + r.frames, 0),
    busyPerStep: rounds.reduce((sum, r) => sum + r.playBusy, 0) / rounds.reduce((sum, r) => sum + r.steps, 0),
    moveMedian: median(moves), moveP95: quantile(moves, 0.95), moveWorst: Math.max(...moves),
    busyPerMove: rounds.reduce((sum, r) => sum + r.movesBusy, 0) / moves.length,
  };
}

// `push_back 0..999`, then reads all over it: the queue rotates for each.
function pushesThenGets() {
  const lines = ['push_back 0..999'];
  for (let i = 0; i < 400; i++) lines.push(`get ${(i * 379) % 1000}`);
  return lines.join('\n') + '\n';
}

const browser = await launch('learner');
try {
  const link = (script) => '#' + new URLSearchParams({ script, step: '0' });
  const only = process.env.SCRIPTS ? process.env.SCRIPTS.split(',') : null;
  const scripts = [
    ['demo', 'the demonstration (155 steps)', ''],
    ['push', '`push_back 0..99999` (100 000 steps)', link('push_back 0..99999\n')],
    ['mix', '100 000 operations with reads', link(mixWithReads())],
    ['push20k', '`push_back 0..19999` (20 000 steps)', link('push_back 0..19999\n')],
  ].filter(([key]) => !only || only.includes(key));
  const results = [];
  for (const [, name, hash] of scripts) results.push(await measure(browser, name, hash));
  const plays = [
    ['demo', 'the demonstration, from step 0', '', 0],
    ['gets', '`push_back 0..999`, then 400 `get`s, from step 1000', link(pushesThenGets()), 1000],
  ].filter(([key]) => !only || only.includes(key));
  const played = [];
  for (const [, name, hash, from] of plays) played.push(await playing(browser, name, hash, from));
  console.log(`page: ${PAGE}, ${(statSync(PAGE).size / 1024).toFixed(0)} KiB; fastest of ${ROUNDS} loads; ` +
    `${STEPS} moves of each kind a load`);
  console.log('| script | first step drawn | its frame begins | every step in | JS heap | longest stall from load | longest stall while steps arrive | step forward (median) | step back (median) | seek (median) | slowest move |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  const ms = (x, digits = 0) => (Number.isNaN(x) ? '\u2013' : `${x.toFixed(digits)} ms`);
  for (const r of results) {
    console.log(`| ${r.name} | ${ms(r.first)} | ${ms(r.frame)} | ${ms(r.all)} | ${r.heap.toFixed(0)} MB | ${ms(r.start)} | ${ms(r.arriving)} | ` +
      `${ms(r.forward, 2)} | ${ms(r.back, 2)} | ${ms(r.seek, 2)} | ${ms(r.worst, 1)} |`);
  }
  console.log(`\nmotion off, stepping forward: the time to draw a step (handled and laid out), ${ROUNDS} loads; goal 16 ms`);
  console.log('| script | steps drawn a load | median | 95th percentile | worst |');
  console.log('|---|---:|---:|---:|---:|');
  for (const r of results) {
    console.log(`| ${r.name} | ${r.still.steps} | ${ms(r.still.median, 2)} | ${ms(r.still.p95, 2)} | ${ms(r.still.worst, 1)} |`);
  }
  if (played.length > 0) {
    console.log(`\nat 1280 by 800: play at 30 steps a second for ${PLAY_MS / 1000} s, then ${MOVES} moves one at a time (the . key), ${ROUNDS} loads; ` +
      'goals: 30 steps a second kept, no frame over 50 ms, a move drawn within 16.7 ms');
    console.log('| script | steps a second (slowest load) | frame gap median | frame gap worst | gaps over 50 ms | gaps of 50 ms | main thread busy a frame | busy a step | move median | move 95th percentile | move worst | busy a move |');
    console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
    for (const r of played) {
      console.log(`| ${r.name} | ${r.rate.toFixed(1)} | ${ms(r.gapMedian, 1)} | ${ms(r.gapWorst, 1)} | ${r.over50} of ${r.frames} | ${r.at50} | ` +
        `${ms(r.busyPerFrame, 2)} | ${ms(r.busyPerStep, 2)} | ${ms(r.moveMedian, 2)} | ${ms(r.moveP95, 2)} | ${ms(r.moveWorst, 1)} | ${ms(r.busyPerMove, 2)} |`);
    }
  }
  console.log(`load average (1, 5, 15 min): ${loadavg().map((x) => x.toFixed(2)).join(', ')} on ${cpus().length} cores`);
} finally {
  await browser.close();
}
