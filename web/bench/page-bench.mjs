// How big the explorer page is and how fast it draws, in headless chromium:
// the time from navigation to the first drawn step, and the time to draw one
// step (a key press, handled and laid out), for the demonstration and for a
// script of 10 000 steps. A benchmark, not a test: it prints numbers.
// Usage: node web/bench/page-bench.mjs   (after npm ci)
import { statSync } from 'node:fs';
import { PAGE, launch, open } from '../tests/browser.mjs';

const ROUNDS = 5;      // page loads per script; the fastest is kept
const STEPS = 300;     // steps drawn per load; the median is kept

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(browser, name, hash) {
  const loads = [];
  const steps = [];
  for (let round = 0; round < ROUNDS; round++) {
    const { page } = await open(browser, hash);
    // From the start of navigation to the first step drawn, engine run included.
    loads.push(await page.evaluate(() => performance.getEntriesByName('explorer-ready')[0].startTime));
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
  return { name, firstRender: Math.min(...loads), stepMedian: median(perStep), stepWorst: Math.max(...perStep) };
}

const browser = await launch();
try {
  const long = 'push_back 1..5000\npop_front 5000\n';
  const results = [
    await measure(browser, 'demonstration (155 steps)', ''),
    await measure(browser, '10 000 steps', '#' + new URLSearchParams({ script: long, step: '0' })),
  ];
  console.log(`page: ${PAGE}, ${(statSync(PAGE).size / 1024).toFixed(0)} KiB`);
  console.log('| script | first render | one step (median) | one step (slowest of ' + ROUNDS * STEPS + ') |');
  console.log('|---|---:|---:|---:|');
  for (const r of results) {
    console.log(`| ${r.name} | ${r.firstRender.toFixed(0)} ms | ${r.stepMedian.toFixed(2)} ms | ${r.stepWorst.toFixed(1)} ms |`);
  }
} finally {
  await browser.close();
}
