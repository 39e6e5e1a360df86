import { PAGE_URL, launch } from '../tests/browser.mjs';
const cases = {
  refusedLines: () => 'push_front 1..100000\n'.repeat(10000),
  tenThousandLines: () => 'size\n'.repeat(10000),
  hugeLink: () => 'size\n'.repeat(262000),
};
const browser = await launch();
for (const name of (process.argv[2] || Object.keys(cases).join(',')).split(',')) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.addInitScript(() => {
    window.longest = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longest.push([Math.round(e.startTime), Math.round(e.duration)]); })
      .observe({ type: 'longtask', buffered: true });
  });
  const t0 = Date.now();
  await page.goto(PAGE_URL + '#' + new URLSearchParams({ script: cases[name](), step: '0' }), { waitUntil: 'commit', timeout: 120000 });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 120000 });
  await page.waitForTimeout(500);
  const r = await page.evaluate(() => ({ slow: window.slow, tasks: window.longest.filter(([, d]) => d > 150), status: document.querySelector('#status-text').textContent.slice(0, 160), editor: document.querySelector('#editor').value.length, hash: location.hash.length }));
  console.log(name, Date.now() - t0, 'ms', JSON.stringify(r));
  await page.close();
}
await browser.close();
