// Pictures of steps through the page's own controls: the demonstration's
// step 37 (the queue's 310 copies) exported as SVG, PNG and GIF, the same
// bytes every time and after a reload, the SVG the one web/export-svg.js
// draws from the page's own engine's trace, each file decoded by chromium
// at its size (a GIF with a frame a step), and a range past the cap refused.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { browser, usingBrowser, open, assertStayedHome, text, until, axeFinds, all, attr, click, fill, ready, focus } from './page-helpers.mjs';
import { stepSvg } from '../export-svg.js';
import { MAX_FRAMES } from '../export.js';
import { TraceModel } from '../trace-model.js';
import { pageStream } from './page-engine.mjs';
import { decodeGif } from './gif-decode.mjs';

usingBrowser();

const status = (page) => text(page, '#export [role="status"]');

// The file a press of `name` downloads: its name and bytes, once the page
// says it is done.
async function exported(page, name) {
  // A GIF of many steps takes seconds, and far longer on a loaded machine.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 600000 }), click(page, `#export [name="${name}"]`)]);
  const bytes = readFileSync(await download.path());
  await until(page, () => !document.querySelector('#export [name="gif"]').hasAttribute('aria-disabled'));
  return { name: download.suggestedFilename(), bytes };
}

async function allThree(page) {
  const files = {};
  for (const kind of ['svg', 'png', 'gif']) {
    files[kind] = await exported(page, kind);
    assert.equal(await status(page), `Exported ${files[kind].name}`);
  }
  return files;
}

describe('pictures of steps', () => {
  test('the step shown as SVG, PNG and GIF: the same bytes each time and after a reload', async () => {
    const { page, seen } = await open(browser, '#step=37');
    // Reached from the keyboard: the disclosure opens with Enter.
    await focus(page, '#export summary');
    await page.keyboard.press('Enter');
    assert.equal(await attr(page, '#export', 'open'), '');
    // The range is set as the box opens (its toggle event, a task later).
    await until(page, () => [...document.querySelectorAll('#export input')].map((input) => input.value).join() === '37,41');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Export SVG');
    // Pressed from the keyboard, each export keeps the focus where it was.
    for (const name of ['Export SVG', 'Export PNG', 'Export GIF']) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
      await until(page, (done) => document.querySelector('#export [role="status"]').textContent === done, `Exported ${download.suggestedFilename()}`);
      assert.equal(await page.evaluate(() => document.activeElement.textContent), name);
      await page.keyboard.press('Tab');
      if (name === 'Export PNG') for (let i = 0; i < 2; i++) await page.keyboard.press('Tab');  // past the range
    }
    const first = await allThree(page);
    assert.deepEqual(Object.values(first).map((file) => file.name), ['deque-step-37.svg', 'deque-step-37.png', 'deque-steps-37-41.gif']);
    assert.deepEqual(await allThree(page), first, 'exported again');
    await page.reload();
    await ready(page);
    await click(page, '#export summary');
    assert.deepEqual(await allThree(page), first, 'after a reload');
    // A window of another size draws the same pictures.
    await page.setViewportSize({ width: 390, height: 844 });
    assert.deepEqual(await allThree(page), first, 'at phone width');

    // The SVG is the one drawn from the page's engine's own trace.
    const lines = (await pageStream('demo\n')).text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
    const model = new TraceModel(lines[0]);
    for (const step of lines.slice(1)) model.add(step);
    const drawn = stepSvg(model, 37);
    assert.equal(first.svg.bytes.toString('utf8'), drawn.svg);
    assert.match(drawn.svg, /queue 310 copies/);

    // The PNG: its signature, and its header's size twice the SVG's.
    const png = first.png.bytes;
    assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
    assert.equal(png.toString('latin1', 12, 16), 'IHDR');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [drawn.width * 2, drawn.height * 2]);
    // The GIF: a frame a step, each a second, the logical screen the widest
    // and tallest of the steps' pictures.
    const gif = decodeGif(first.gif.bytes);
    const tallest = Math.max(...[37, 38, 39, 40, 41].map((n) => stepSvg(model, n).height));
    assert.deepEqual([gif.width, gif.height], [drawn.width, tallest]);
    assert.deepEqual(gif.frames.map((frame) => [frame.w, frame.h, frame.delay]), Array(5).fill([drawn.width, tallest, 100]));
    // Each frame differs from the one before: each is its own step.
    for (let i = 1; i < 5; i++) assert.notDeepEqual(gif.frames[i].pixels, gif.frames[i - 1].pixels, `frame ${i}`);

    // Chromium decodes each file at its size, the GIF with its five frames.
    const decoded = await page.evaluate(async (files) => {
      const out = {};
      for (const [kind, type, base64] of files) {
        const blob = new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type });
        const image = new Image();
        image.src = await new Promise((resolve) => { const reader = new FileReader(); reader.onload = () => resolve(reader.result); reader.readAsDataURL(blob); });
        await image.decode();
        out[kind] = [image.naturalWidth, image.naturalHeight];
        if (kind === 'gif') {
          const decoder = new ImageDecoder({ data: await blob.arrayBuffer(), type });
          await decoder.tracks.ready;
          out.frames = decoder.tracks.selectedTrack.frameCount;
        }
      }
      return out;
    }, [['svg', 'image/svg+xml', first.svg.bytes.toString('base64')], ['png', 'image/png', png.toString('base64')],
      ['gif', 'image/gif', first.gif.bytes.toString('base64')]]);
    assert.deepEqual(decoded, { svg: [drawn.width, drawn.height], png: [drawn.width * 2, drawn.height * 2], gif: [drawn.width, tallest], frames: 5 });
    // Chromium's pixels of each frame are the test's decoder's, in the
    // palette: a weighted sum of every pixel's colour, taken both ways.
    const sum = (colours) => { let s = 0; for (let i = 0; i < colours.length; i++) s = (s + colours[i] * ((i % 251) + 1)) % 2147483647; return s; };
    const chromium = await page.evaluate(async (base64) => {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const decoder = new ImageDecoder({ data, type: 'image/gif' });
      await decoder.tracks.ready;
      const sums = [];
      for (let f = 0; f < decoder.tracks.selectedTrack.frameCount; f++) {
        const { image } = await decoder.decode({ frameIndex: f });
        const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let s = 0;
        for (let i = 0, p = 0; i < rgba.length; i += 4, p++) s = (s + ((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) * ((p % 251) + 1)) % 2147483647;
        sums.push(s);
        image.close();
      }
      return sums;
    }, first.gif.bytes.toString('base64'));
    assert.deepEqual(chromium, gif.frames.map((frame) => sum(Array.from(frame.pixels, (i) => gif.palette[i]))));
    assertStayedHome(seen);
  });

  test('a range of steps past the cap, or backwards, is refused with its reason', async () => {
    const { page, seen } = await open(browser, '#step=37');
    await click(page, '#export summary');
    let downloads = 0;
    page.on('download', () => { downloads += 1; });
    const cases = [
      [['10', String(10 + MAX_FRAMES)], `At most ${MAX_FRAMES} steps go in one GIF, and steps 10 to ${10 + MAX_FRAMES} are ${MAX_FRAMES + 1}. Nothing was exported.`],
      [['41', '37'], 'The steps must run from a first to a last, between 0 and 155. Nothing was exported.'],
      [['150', '156'], 'The steps must run from a first to a last, between 0 and 155. Nothing was exported.'],
    ];
    for (const [[from, to], said] of cases) {
      await fill(page, '#export [name="from"]', from);
      await fill(page, '#export [name="to"]', to);
      // Emptied first, as two of the cases are refused in the same words.
      await page.evaluate(() => { document.querySelector('#export [role="status"]').textContent = ''; });
      await click(page, '#export [name="gif"]');
      await until(page, () => document.querySelector('#export [role="status"]').textContent !== '');
      assert.equal(await status(page), said, `steps ${from} to ${to}`);
    }
    // The cap itself is allowed: a GIF of MAX_FRAMES steps.
    await fill(page, '#export [name="from"]', '100');
    await fill(page, '#export [name="to"]', String(99 + MAX_FRAMES));
    const file = await exported(page, 'gif');
    assert.equal(file.name, `deque-steps-100-${99 + MAX_FRAMES}.gif`);
    assert.equal(decodeGif(file.bytes, { pixels: false }).frames.length, MAX_FRAMES);
    assert.equal(downloads, 1, 'only the allowed range was exported');
    assertStayedHome(seen);
  });

  test('axe-core finds nothing with the export controls open, at desktop and phone widths', async () => {
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      const { page } = await open(browser, '#step=37', { width, height });
      await click(page, '#export summary');
      await exported(page, 'svg');
      assert.deepEqual(await axeFinds(page), [], `${width}px`);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `the page is ${overflow}px wider than the screen`);
    }
  });
});
