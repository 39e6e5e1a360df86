// An animated GIF (GIF89a) of frames of one size, in one fixed palette:
// the page's colours exactly, then a 6x6x6 colour cube and greys for the
// rest, so that the same pixels always give the same bytes. Pure: it reads
// RGBA pixels and writes bytes; the browser's canvas makes the pixels.

// (White and black are in the cube.)
const PAGE_COLOURS = [0x1d2330, 0x5b6475, 0x7d8799, 0xeef1f5, 0xffd54a, 0x2457c5, 0xb3261e, 0xf0f4fd, 0xfdf0ef, 0xe3ebfb, 0xfff8dc];

// The palette, 256 colours as 0xRRGGBB.
export const PALETTE = (() => {
  const colours = [...PAGE_COLOURS];
  for (let r = 0; r < 6; r++) for (let g = 0; g < 6; g++) for (let b = 0; b < 6; b++) colours.push(((r * 51) << 16) | ((g * 51) << 8) | (b * 51));
  for (let i = 1; colours.length < 256; i++) {
    const v = Math.round((i * 255) / 32);
    if (!colours.includes(v * 0x10101)) colours.push(v * 0x10101);
  }
  return colours;
})();

const distance = (a, r, g, b) => ((a >> 16) - r) ** 2 + (((a >> 8) & 255) - g) ** 2 + ((a & 255) - b) ** 2;

// Each pixel of `rgba` (alpha ignored: the frames are drawn on white) as
// the index of the nearest palette colour.
export function quantise(rgba) {
  const cache = new Map();
  const out = new Uint8Array(rgba.length >> 2);
  for (let p = 0, i = 0; i < rgba.length; i += 4, p++) {
    const key = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
    let index = cache.get(key);
    if (index === undefined) {
      let best = Infinity;
      for (let c = 0; c < 256; c++) {
        const d = distance(PALETTE[c], rgba[i], rgba[i + 1], rgba[i + 2]);
        if (d < best) { best = d; index = c; }
      }
      cache.set(key, index);
    }
    out[p] = index;
  }
  return out;
}

// Palette indices compressed as GIF's LZW, codes of 9 to 12 bits, packed
// from the least significant bit, in sub-blocks of at most 255 bytes.
export function lzw(indices) {
  const bytes = [];
  let acc = 0;
  let bits = 0;
  let size = 9;
  let next = 258;
  let dict = new Map();
  const emit = (code) => {
    acc |= code << bits;
    bits += size;
    while (bits >= 8) { bytes.push(acc & 255); acc >>>= 8; bits -= 8; }
  };
  emit(256);
  let prefix = indices[0];
  for (let i = 1; i < indices.length; i++) {
    const key = (prefix << 8) | indices[i];
    const code = dict.get(key);
    if (code !== undefined) { prefix = code; continue; }
    emit(prefix);
    if (next === 4096) {
      // The table is full: it starts again.
      emit(256);
      dict = new Map();
      size = 9;
      next = 258;
    } else {
      // The decoder widens its codes when its table reaches the width's
      // limit, a code after the encoder adds the entry.
      if (next >= 1 << size) size++;
      dict.set(key, next++);
    }
    prefix = indices[i];
  }
  if (indices.length > 0) emit(prefix);
  emit(257);
  if (bits > 0) bytes.push(acc & 255);
  const out = [];
  for (let i = 0; i < bytes.length; i += 255) out.push(Math.min(255, bytes.length - i), ...bytes.slice(i, i + 255));
  out.push(0);
  return out;
}

// The GIF of `frames` (palette indices, width x height each), each shown
// for `delay` hundredths of a second, looping.
export function gif(width, height, frames, delay) {
  const out = [];
  const word = (n) => out.push(n & 255, (n >> 8) & 255);
  for (const c of 'GIF89a') out.push(c.charCodeAt(0));
  word(width);
  word(height);
  out.push(0xf7, 0, 0);  // a global table of 256 colours, 8 bits a channel
  for (const c of PALETTE) out.push(c >> 16, (c >> 8) & 255, c & 255);
  out.push(0x21, 0xff, 11, ...[...'NETSCAPE2.0'].map((c) => c.charCodeAt(0)), 3, 1, 0, 0, 0);  // loop for ever
  for (const frame of frames) {
    out.push(0x21, 0xf9, 4, 0x04);  // each frame stays until the next covers it
    word(delay);
    out.push(0, 0, 0x2c);
    word(0);
    word(0);
    word(width);
    word(height);
    out.push(0, 8);
    const data = lzw(frame);
    for (let i = 0; i < data.length; i += 65536) out.push(...data.slice(i, i + 65536));
  }
  out.push(0x3b);
  return new Uint8Array(out);
}
