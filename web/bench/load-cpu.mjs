// The CPU a page load costs chromium, in every one of its processes (the
// browser, the page's renderer, the GPU process that composites, the
// network and storage services), from the start of navigation until every
// step is in (body[data-ready]): the cost a browser test pays for each
// page it opens. One tab, loaded LOADS times after a first load, as the
// tests' open() reuses one; the CPU is chromium's own count
// (SystemInfo.getProcessInfo), so it does not depend on what else the
// machine runs as much as a time does. Pages given are measured in turn,
// interleaved, so that a change of load touches them alike. A benchmark,
// not a test: it prints numbers.
// Usage: node web/bench/load-cpu.mjs [PAGE.html ...]   (the built page if none)
//        LOADS=20 SETTLE=1500 node web/bench/load-cpu.mjs   (and 1.5 s after each load)
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { loadavg } from 'node:os';
import { PAGE, launch } from '../tests/browser.mjs';

const LOADS = Number(process.env.LOADS || 10);
const SETTLE = Number(process.env.SETTLE || 0);
const pages = process.argv.length > 2 ? process.argv.slice(2).map((p) => path.resolve(p)) : [PAGE];

const browser = await launch('learner');
try {
  const cdp = await browser.newBrowserCDPSession();
  const cpu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    const by = {};
    for (const { type, cpuTime } of processInfo) by[type] = (by[type] ?? 0) + cpuTime;
    return by;
  };
  const tabs = await Promise.all(pages.map(async () => (await browser.newContext()).newPage({ viewport: { width: 1280, height: 720 } })));
  const load = async (tab, file) => {
    await tab.goto('about:blank');  // as the tests' release() leaves a tab
    await tab.goto(pathToFileURL(file).href);
    await tab.waitForSelector('body[data-ready="true"]', { timeout: 300000 });
    if (SETTLE) await tab.waitForTimeout(SETTLE);
  };
  const spent = pages.map(() => ({}));
  for (let i = 0; i < pages.length; i++) await load(tabs[i], pages[i]);
  for (let round = 0; round < LOADS; round++) {
    for (let i = 0; i < pages.length; i++) {
      const before = await cpu();
      await load(tabs[i], pages[i]);
      const after = await cpu();
      for (const type of Object.keys(after)) spent[i][type] = (spent[i][type] ?? 0) + after[type] - (before[type] ?? 0);
    }
  }
  console.log(`CPU seconds a page load, all of chromium's processes, mean of ${LOADS} loads${SETTLE ? ` and ${SETTLE} ms after each` : ''}`);
  for (let i = 0; i < pages.length; i++) {
    const parts = Object.entries(spent[i]).filter(([, s]) => s / LOADS >= 0.0005)
      .map(([type, s]) => `${type.replace(/^.*\.mojom\./, '')} ${(s / LOADS).toFixed(3)}`);
    const total = Object.values(spent[i]).reduce((a, b) => a + b, 0) / LOADS;
    console.log(`${pages[i]}: ${total.toFixed(3)} s (${parts.join(', ')})`);
  }
  console.log(`load average (1, 5, 15 min): ${loadavg().map((x) => x.toFixed(2)).join(', ')}`);
} finally {
  await browser.close();
}
