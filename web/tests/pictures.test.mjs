// The pictures of steps in node: the GIF encoder (web/gif.js) read back by
// a decoder written here from the format, and the SVG of a step
// (web/export-svg.js) from the page's own engine's trace: the same bytes
// every time, standalone, and drawing what the step's records say. Run by
// CTest (web.pictures) with the browser tests.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PALETTE, gif, gifFrame, lzw, quantise } from '../gif.js';
import { fileName, stepSvg } from '../export-svg.js';
import { TraceModel } from '../trace-model.js';
import { pageStream } from './page-engine.mjs';
import { decodeGif, unlzw } from './gif-decode.mjs';

describe('the GIF encoder', () => {
  // A seeded pseudo-random source, for pixels that fill the code table.
  const random = (seed) => () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed >> 8; };

  test('LZW comes back as it went in, across code widths and table restarts', () => {
    const next = random(3);
    const cases = [
      ['one pixel', [5]],
      ['one colour, long', new Array(200000).fill(7)],
      ['every index in turn', Array.from({ length: 5000 }, (_, i) => i % 256)],
      ['noise of 256 colours (the table fills and restarts)', Array.from({ length: 60000 }, () => next() & 255)],
      ['noise of 4 colours', Array.from({ length: 60000 }, () => next() & 3)],
      ['runs of repeated patterns', Array.from({ length: 80000 }, (_, i) => (i * i) % 13 === 0 ? 255 : (i >> 6) & 15)],
    ];
    for (const [name, pixels] of cases) {
      const data = lzw(Uint8Array.from(pixels));
      // Sub-blocks: each length byte 1..255, a zero at the end.
      const raw = [];
      let at = 0;
      for (let n = data[at++]; n > 0; n = data[at++]) { assert.ok(n <= 255); raw.push(...data.slice(at, at + n)); at += n; }
      assert.equal(at, data.length, name);
      assert.deepEqual(unlzw(raw, 8), Uint8Array.from(pixels), name);
    }
  });

  test('a GIF decodes to its frames, size, delays and palette', async () => {
    const [w, h] = [37, 11];
    const frames = [0, 1, 2].map((f) => Uint8Array.from({ length: w * h }, (_, i) => (i * (f + 1)) % 256));
    const decoded = decodeGif(new Uint8Array(await gif(w, h, frames.map((frame) => gifFrame(frame, w, h, 120))).arrayBuffer()));
    assert.equal(decoded.width, w);
    assert.equal(decoded.height, h);
    assert.equal(decoded.loop, 'NETSCAPE2.0');
    assert.deepEqual(decoded.palette, PALETTE);
    assert.deepEqual(decoded.frames.map(({ x, y, w: fw, h: fh, delay }) => [x, y, fw, fh, delay]), [0, 1, 2].map(() => [0, 0, w, h, 120]));
    decoded.frames.forEach((frame, f) => assert.deepEqual(frame.pixels, frames[f]));
  });

  test('the palette keeps the page colours exact, and any colour goes to its nearest', () => {
    assert.equal(new Set(PALETTE).size, 256);
    const cases = [[[255, 255, 255], 0xffffff], [[0x1d, 0x23, 0x30], 0x1d2330], [[0xff, 0xd5, 0x4a], 0xffd54a],
      [[0x24, 0x57, 0xc5], 0x2457c5], [[250, 250, 252], 0xffffff], [[1, 2, 0], 0x000000], [[102, 0, 204], 0x6600cc]];
    const pixels = Uint8Array.from(cases.flatMap(([rgb]) => [...rgb, 255]));
    assert.deepEqual([...quantise(pixels)].map((i) => PALETTE[i]), cases.map(([, c]) => c));
  });
});

describe('the SVG of a step', () => {
  const modelOf = async (script) => {
    const { text } = await pageStream(script);
    const [facts, ...steps] = text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
    const model = new TraceModel(facts);
    for (const step of steps) model.add(step);
    return model;
  };

  test('is the same bytes from the same trace, and stands alone', async () => {
    const [a, b] = [await modelOf('demo\n'), await modelOf('demo\n')];
    for (const n of [0, 1, 37, 41, a.length]) {
      const { svg, width, height } = stepSvg(a, n);
      assert.equal(svg, stepSvg(b, n).svg, `step ${n}`);
      assert.equal(svg, stepSvg(a, n).svg, `step ${n}, drawn again`);
      assert.match(svg, new RegExp(`^<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"`));
      assert.match(svg, /<title>Block deque, Step \d+ of \d+/);
      assert.match(svg, /<rect width="100%" height="100%" fill="#fff"\/>/);
      // Nothing from outside: no link, style sheet, class or script.
      assert.doesNotMatch(svg, /href|<style|class=|<script|url\(|@import/);
      assert.ok(width < 2000 && height < 2000, `${width}x${height}`);
    }
    assert.equal(fileName(37, 'svg'), 'deque-step-37.svg');
  });

  // What the step's records say is drawn: its step line, costs, and the
  // values and marks of the slots it reached.
  test('draws the step its records describe', async () => {
    const model = await modelOf('push_back 1..12\nget 11\nset 3 77\npop_front 2\npush_front -3..-1\npop_back 2\n');
    const cases = [
      [13, ['Step 13 of 21: get 11', 'list 1 link', 'links walked this step: 1', 'stroke="#2457c5" stroke-width="2"'], ['fill="#ffd54a"']],
      [14, ['Step 14 of 21: set 3 77', '>77<', 'fill="#ffd54a"'], ['popped']],
      [15, ['popped: 1', '(was 0)'], ['(new)']],
      [19, ['block 0 (new)', '(was 2)'], ['block discarded at']],
      [21, ['block discarded at the back', 'text-decoration="line-through"', 'popped: 11'], ['(new)']],
    ];
    for (const [n, present, absent] of cases) {
      const { svg } = stepSvg(model, n);
      for (const s of present) assert.ok(svg.includes(s), `step ${n} shows ${s}`);
      for (const s of absent) assert.ok(!svg.includes(s), `step ${n} has no ${s}`);
    }
  });
});
