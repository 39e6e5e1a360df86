// How big the explorer page is and how fast it draws, in headless chromium:
// the time from navigation to the first step drawn and to the last step in,
// the JavaScript heap it then holds, the time to draw one step (a key press,
// handled and laid out), and the main thread's longest stall while the
// engine runs, for the demonstration and for longer scripts. A benchmark,
// not a test: it prints numbers.
// Usage: node web/bench/page-bench.mjs   (after script/bootstrap test)
import { statSync } from 'node:fs';
import { PAGE, PAGE_URL, launch } from '../tests/browser.mjs';

const ROUNDS = 5;      // page loads per script; the fastest is kept
const STEPS = 300;     // steps drawn per load; the median is kept

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(browser, name, hash) {
  const loads = [];
  const steps = [];
  for (let round = 0; round < ROUNDS; round++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    // The main thread's longest stall, from the first script on: a 10 ms
    // timer's worst lateness.
    await page.addInitScript(() => {
      let last = performance.now();
      window.worstStall = 0;
      setInterval(() => {
        const now = performance.now();
        window.worstStall = Math.max(window.worstStall, now - last - 10);
        last = now;
      }, 10);
    });
    await page.goto(PAGE_URL + hash);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 120000 });
    // From the start of navigation, engine run included.
    loads.push(await page.evaluate(() => ({
      first: performance.getEntriesByName('explorer-first-step')[0]?.startTime ?? NaN,
      all: performance.getEntriesByName('explorer-ready')[0].startTime,
      heap: performance.memory.usedJSHeapSize / 1e6,
      stall: window.worstStall,
    })));
    const total = Number(await page.locator('#seek').getAttribute('max'));
    steps.push(await page.evaluate(({ count, total }) => {
      const times = [];
      for (let i = 0; i < count; i++) {
        const key = i < total ? 'ArrowRight' : 'Home';
        const start = performance.now();
        document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        void document.body.offsetHeight;  // include the layout the step causes
        times.push(performance.now() - start);
      }
      return times;
    }, { count: STEPS, total }));
    await page.close();
  }
  const perStep = steps.flat();
  const best = (key) => Math.min(...loads.map((l) => l[key]));
  return {
    name, first: best('first'), all: best('all'), heap: Math.max(...loads.map((l) => l.heap)),
    stall: best('stall'), stepMedian: median(perStep), stepWorst: Math.max(...perStep),
  };
}

const browser = await launch();
try {
  const link = (script) => '#' + new URLSearchParams({ script, step: '0' });
  const results = [
    await measure(browser, 'the demonstration (155 steps)', ''),
    await measure(browser, '`push_back 1..5000`, `pop_front 5000` (10 000 steps)', link('push_back 1..5000\npop_front 5000\n')),
    await measure(browser, '`push_back 1..20000` (20 000 steps, the budget)', link('push_back 1..20000\n')),
    await measure(browser, '`push_back 1..100000` (refused by the budget)', link('push_back 1..100000\n')),
  ];
  console.log(`page: ${PAGE}, ${(statSync(PAGE).size / 1024).toFixed(0)} KiB`);
  console.log('| script | first step drawn | every step in | JS heap | longest stall | one step (median) | one step (slowest of ' + ROUNDS * STEPS + ') |');
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  const ms = (x) => Number.isNaN(x) ? '\u2013' : `${x.toFixed(0)} ms`;
  for (const r of results) {
    console.log(`| ${r.name} | ${ms(r.first)} | ${ms(r.all)} | ${r.heap.toFixed(0)} MB | ${ms(r.stall)} | ${r.stepMedian.toFixed(2)} ms | ${r.stepWorst.toFixed(1)} ms |`);
  }
} finally {
  await browser.close();
}
