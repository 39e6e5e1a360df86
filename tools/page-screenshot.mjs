// Takes the README's and docs/explorer.md's pictures of the explorer page in
// headless chromium (playwright-core, as the browser tests drive it), once
// every step is in, at 1280x720: docs/explorer/screenshot.png, the whole
// page at a read beyond the first block, and the list's walk and the
// queue's rotation for that read, each store's panel on its own; then the
// queue mid-rotation, its move 7 of that read (five blocks out, two back),
// and the ring's pointer array growing, two of its four pointers copied.
// Usage: node tools/page-screenshot.mjs [STEP]
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { launch, open } from '../web/tests/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pictures = path.join(root, 'docs/explorer');
const browser = await launch('learner');
try {
  // Step 50 of the demonstration is `get 26`: block 3 of five.
  const { page } = await open(browser, `#step=${process.argv[2] || 50}`);
  const shots = [
    ['screenshot.png', null],
    ['list-walk.png', '[data-store="list"]'],
    ['queue-rotation.png', '[data-store="queue"]'],
  ];
  for (const [name, panel] of shots) {
    const file = path.join(pictures, name);
    if (panel) await page.locator(panel).screenshot({ path: file });
    else await page.screenshot({ path: file });
    console.log(`wrote ${path.relative(root, file)}`);
  }
  await page.close();
  const moments = [
    ['queue-rotation-moves.png', `#step=${process.argv[2] || 50}&move=7`, '[data-store="queue"]'],
    ['ring-growth.png', `#${new URLSearchParams({ script: 'push_front 0..40\n', step: '41', move: '3' })}`, '[data-store="ring"]'],
  ];
  for (const [name, hash, panel] of moments) {
    // Still: a picture taken mid-animation would catch marks fading in.
    const opened = await open(browser, hash, undefined, (page) => page.emulateMedia({ reducedMotion: 'reduce' }));
    const file = path.join(pictures, name);
    await opened.page.locator(panel).screenshot({ path: file });
    console.log(`wrote ${path.relative(root, file)}`);
    await opened.page.close();
  }
} finally {
  await browser.close();
}
