// Opens the explorer page in Debian's chromium, headless, with no network:
// shared by the browser tests and the page benchmark.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import path from 'node:path';

// playwright-core, loaded at the first launch: it costs most of a second
// of CPU, which a test that only needs the page's file (its engine) spares.
// Required rather than imported: an import of it first scans its 3.6 MB
// bundle for the names it exports, a fifth of a second a file.
let chromium;
async function playwright() {
  try {
    ({ chromium } = createRequire(import.meta.url)('playwright-core'));
  } catch {
    throw new Error('playwright-core is missing: install it with script/bootstrap test');
  }
  return chromium;
}

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PAGE = process.env.DEQUE_EXPLORER_PAGE || path.join(root, 'docs/explorer/index.html');
export const PAGE_URL = pathToFileURL(PAGE).href;
// The tests drive chromium's headless shell: the same engine as the browser,
// without its display compositor, at half the CPU a test. The page's
// benchmarks and screenshots drive the browser a learner runs. CHROMIUM, if
// set, names the one to use for both; else each is looked for on PATH, as a
// user's browser may be installed elsewhere than Debian's.
const onPath = (name) => (process.env.PATH ?? '').split(path.delimiter)
  .map((dir) => path.join(dir, name)).find((file) => existsSync(file));
const BROWSERS = {
  test: { file: process.env.CHROMIUM || onPath('chromium-headless-shell') || onPath('chromium'), group: 'test' },
  learner: { file: process.env.CHROMIUM || onPath('chromium'), group: 'page' },
};

// `which`: 'test' (the headless shell) or 'learner' (chromium itself).
export async function launch(which = 'test') {
  chromium ??= await playwright();
  const { file, group } = BROWSERS[which];
  if (!file || !existsSync(file)) {
    const name = which === 'test' ? 'chromium-headless-shell' : 'chromium';
    throw new Error(`${file ?? name} is missing: install it with script/bootstrap ${group}, or set CHROMIUM`);
  }
  // Chromium's own background traffic is switched off: this machine has no
  // network, and the page must need none. Chromium will not start as root
  // with its sandbox; any other user keeps it.
  return chromium.launch({
    executablePath: file,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// A new page, in a window that has finished opening. Chromium (Debian's,
// 156) opens each new window with a page of its own for the toolbar, which
// goes on loading for a second or two and takes over a second of CPU: on a
// machine of two cores, a benchmark would count it against the page's load
// and first play, where a learner's browser has its window open already.
// Waits until chromium's processes together use under a tenth of a core,
// for 10 s at most.
export async function settledPage(browser, options) {
  const page = await browser.newPage(options);
  const cdp = await browser.newBrowserCDPSession();
  const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo
    .reduce((sum, process) => sum + process.cpuTime, 0);
  try {
    let last = await cpu();
    for (let waited = 0; waited < 10000; waited += 250) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      const now = await cpu();
      if (now - last < 0.025) break;
      last = now;
    }
  } finally {
    await cdp.detach();
  }
  return page;
}

// A page that records every request and every console error it makes.
// `prepare(page)`, if given, runs before the page is opened.
export async function open(browser, hash = '', viewport = { width: 1280, height: 720 }, prepare = null) {
  const page = await browser.newPage({ viewport });
  await prepare?.(page);
  const seen = { requests: [], errors: [] };
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push(message.text());
  });
  page.on('pageerror', (error) => seen.errors.push(String(error)));
  await page.goto(PAGE_URL + hash);
  await ready(page);
  return { page, seen };
}

// Until the page is ready, polled from an evaluate: playwright's own waits
// put its script into the document (page-dom.mjs).
export const ready = (page) => page.evaluate(() => new Promise((resolve) => {
  const attempt = () => (document.body?.dataset.ready === 'true' ? resolve() : setTimeout(attempt, 50));
  attempt();
}));
