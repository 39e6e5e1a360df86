// The main thread's longest tasks while the page takes a script from a link,
// for scripts shaped to be hard on it: over the page's limits, many short
// lines, few long ones, one line of the whole budget, and every line refused.
// Each link is followed on a page already open, so that what is counted is
// the page's own work from the hashchange on, not the browser's first load
// of a long address. A benchmark, not a test: it prints numbers (the page's
// goal is no task over 200 ms).
// Usage: node web/bench/long-tasks.mjs   (after script/bootstrap test)
//        DEQUE_EXPLORER_PAGE=old.html node web/bench/long-tasks.mjs
import { PAGE_URL, launch, settledPage } from '../tests/browser.mjs';

const ROUNDS = Number(process.env.ROUNDS || 3);  // links followed per shape; the best round is kept
const shapes = {
  'over the limits: 262 000 lines, 1.31 M characters': 'size\n'.repeat(262000),
  '10 000 short lines': 'size\n'.repeat(10000),
  '60 lines of 4090 characters': `${'#'.repeat(4090)}\n`.repeat(60),
  'one line of 262 000 characters': 'x'.repeat(262000),
  '10 000 lines refused by the copy cap': 'push_front 1..100000\n'.repeat(10000),
};

const browser = await launch('learner');
console.log('| script | longest task | next longest | all in |\n|---|---:|---:|---:|');
for (const [name, script] of Object.entries(shapes)) {
  let best = null;
  for (let round = 0; round < ROUNDS; round++) {
    const page = await settledPage(browser, { viewport: { width: 1280, height: 720 } });
    await page.goto(PAGE_URL + '#step=1');
    await page.waitForSelector('body[data-ready="true"]');
    const hash = '#' + new URLSearchParams({ script, step: '0' });
    await page.evaluate((link) => {
      window.tasks = [];
      document.body.dataset.ready = '';
      location.hash = link;
      // From here on: setting the address above is the browser's task.
      const from = performance.now();
      window.from = from;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (e.startTime >= from) window.tasks.push(e.duration);
      }).observe({ type: 'longtask' });
    }, hash);
    await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.running === undefined,
      null, { timeout: 300000, polling: 100 });
    await page.waitForTimeout(1000);  // the address written, the listing's last slices
    const { tasks, all } = await page.evaluate(() => ({ tasks: window.tasks.sort((a, b) => b - a), all: performance.now() - window.from - 1000 }));
    if (!best || (tasks[0] ?? 0) < (best.tasks[0] ?? 0)) best = { tasks, all };
    await page.close();
  }
  const ms = (x) => (x === undefined ? 'none over 50 ms' : `${Math.round(x)} ms`);
  console.log(`| ${name} | ${ms(best.tasks[0])} | ${ms(best.tasks[1])} | ${Math.round(best.all)} ms |`);
}
await browser.close();
