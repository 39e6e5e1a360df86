// Takes the README's picture of the explorer page in headless chromium
// (playwright-core, as the browser tests drive it), once every step is in:
// docs/explorer/screenshot.png at 1280x720.
// Usage: node tools/page-screenshot.mjs [STEP]
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { launch, open } from '../web/tests/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = path.join(root, 'docs/explorer/screenshot.png');
const browser = await launch();
try {
  const { page } = await open(browser, `#step=${process.argv[2] || 37}`);
  await page.screenshot({ path: out });
  console.log(`wrote ${path.relative(root, out)}`);
} finally {
  await browser.close();
}
