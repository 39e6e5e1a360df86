import { launch, PAGE_URL } from './browser.mjs';
const b = await launch(process.env.WHICH || 'test'); const p = await b.newPage({ viewport: { width: 1280, height: 720 } });
await p.goto(PAGE_URL + '#step=36'); await p.waitForSelector('body[data-ready="true"]');
await p.waitForTimeout(300);
await b.startTracing(p, { path: '/tmp/steps.trace.json', categories: ['toplevel', 'devtools.timeline', 'blink', 'v8', 'disabled-by-default-devtools.timeline', 'cc', 'viz', 'gpu', 'disabled-by-default-v8.cpu_profiler'] });
for (let i = 0; i < 100; i++) { await p.keyboard.press('ArrowRight'); }
await p.waitForTimeout(300);
await b.stopTracing();
await b.close();
