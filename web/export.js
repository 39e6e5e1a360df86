// Pictures of steps, for slides: the step shown as an SVG file or a PNG
// (the SVG drawn on a canvas at twice its size), and a range of steps as
// an animated GIF, a frame a step. The pictures come from the trace alone
// (web/export-svg.js, web/gif.js), so the same step gives the same file
// however the window is laid out.

import { download } from './dom.js';
import { fileName, stepSvg } from './export-svg.js';
import { gif, gifFrame, quantise } from './gif.js';

// The most steps one GIF holds: past this it is a film, slow to make and
// too large for a slide.
export const MAX_FRAMES = 40;
const DELAY = 100;     // each frame's time, in hundredths of a second
const PNG_SCALE = 2;

export class Pictures {
  constructor(page, box) {
    this.page = page;
    const q = (name) => box.querySelector(`[name="${name}"]`);
    [this.from, this.to, this.said] = [q('from'), q('to'), box.querySelector('[role="status"]')];
    this.buttons = [...box.querySelectorAll('button')];
    // Opened, the range starts at the step shown and takes the next few.
    box.addEventListener('toggle', () => { if (box.open) this.range(); });
    q('svg').onclick = () => this.run(() => this.svg());
    q('png').onclick = () => this.run(() => this.png());
    q('gif').onclick = () => this.run(() => this.gif());
  }

  range() {
    const { n, length } = this.page;
    for (const input of [this.from, this.to]) input.max = String(length);
    this.from.value = String(n);
    this.to.value = String(Math.min(length, n + 4));
  }

  say(text) { this.said.textContent = text; }

  // One export at a time; what it made, or why not, is said.
  async run(make) {
    if (this.busy) return;
    if (!this.page.model) { this.say('Nothing has run yet: there is no step to export.'); return; }
    this.busy = true;
    // Marked busy, not disabled: the button pressed keeps the focus.
    for (const button of this.buttons) button.setAttribute('aria-disabled', 'true');
    try {
      const done = await make();
      if (done) this.say(`Exported ${done}`);
    } catch (error) {
      this.say(`The picture could not be made: ${error.message || error}`);
    } finally {
      this.busy = false;
      for (const button of this.buttons) button.removeAttribute('aria-disabled');
    }
  }

  save(name, blob) {
    download(name, blob);
    return name;
  }

  svg() {
    const { n } = this.page;
    return this.save(fileName(n, 'svg'), new Blob([stepSvg(this.page.model, n).svg], { type: 'image/svg+xml' }));
  }

  // The picture of a step on a white canvas `height` tall, at `scale`.
  async canvas({ svg, width, height }, scale, tall = height) {
    const image = new Image();
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = width * scale;
    canvas.height = tall * scale;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 0, 0, width * scale, height * scale);
    return canvas;
  }

  async png() {
    const { n } = this.page;
    const canvas = await this.canvas(stepSvg(this.page.model, n), PNG_SCALE);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    return this.save(fileName(n, 'png'), blob);
  }

  async gif() {
    const { model, length } = this.page;
    const [from, to] = [this.from, this.to].map((input) => Math.round(Number(input.value)));
    if (!(from >= 0 && to >= from && to <= length)) {
      this.say(`The steps must run from a first to a last, between 0 and ${length}. Nothing was exported.`);
      return '';
    }
    if (to - from + 1 > MAX_FRAMES) {
      this.say(`At most ${MAX_FRAMES} steps go in one GIF, and steps ${from} to ${to} are ${to - from + 1}. Nothing was exported.`);
      return '';
    }
    const pictures = [];
    for (let k = from; k <= to; k++) pictures.push(stepSvg(model, k));
    // Every frame the size of the tallest, the shorter ones on white.
    const tall = Math.max(...pictures.map((p) => p.height));
    const frames = [];
    for (const picture of pictures) {
      this.say(`Making the GIF: step ${from + frames.length}, ${frames.length + 1} of ${pictures.length}\u2026`);
      const canvas = await this.canvas(picture, 1, tall);
      const pixels = quantise(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
      frames.push(gifFrame(pixels, canvas.width, canvas.height, DELAY));
      await new Promise((resolve) => setTimeout(resolve, 0));  // the page stays responsive
    }
    const name = from === to ? fileName(from, 'gif') : `deque-steps-${from}-${to}.gif`;
    return this.save(name, gif(pictures[0].width, tall, frames));
  }
}
