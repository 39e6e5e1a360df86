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
  let bytes = new Uint8Array(4096);
  let length = 0;
  let acc = 0;
  let bits = 0;
  let size = 9;
  let next = 258;
  // prefix code x 256 + index -> the code for that string (0: none yet).
  const dict = new Uint16Array(4096 * 256);
  const byte = (b) => {
    if (length === bytes.length) { const more = new Uint8Array(length * 2); more.set(bytes); bytes = more; }
    bytes[length++] = b;
  };
  const emit = (code) => {
    acc |= code << bits;
    bits += size;
    for (; bits >= 8; bits -= 8, acc >>>= 8) byte(acc & 255);
  };
  emit(256);
  let prefix = indices[0];
  for (let i = 1; i < indices.length; i++) {
    const key = (prefix << 8) | indices[i];
    const code = dict[key];
    if (code !== 0) { prefix = code; continue; }
    emit(prefix);
    if (next === 4096) {
      // The table is full: it starts again.
      emit(256);
      dict.fill(0);
      size = 9;
      next = 258;
    } else {
      // The decoder widens its codes when its table reaches the width's
      // limit, a code after the encoder adds the entry.
      if (next >= 1 << size) size++;
      dict[key] = next++;
    }
    prefix = indices[i];
  }
  if (indices.length > 0) emit(prefix);
  emit(257);
  if (bits > 0) byte(acc & 255);  // the last bits, padded to a byte
  const out = new Uint8Array(length + Math.ceil(length / 255) + 1);
  let at = 0;
  for (let i = 0; i < length; i += 255) {
    const n = Math.min(255, length - i);
    out[at++] = n;
    out.set(bytes.subarray(i, i + n), at);
    at += n;
  }
  out[at] = 0;
  return out;
}

// One frame of palette indices, width x height, shown for `delay`
// hundredths of a second: its graphic control, image descriptor and data.
export function gifFrame(indices, width, height, delay) {
  const data = lzw(indices);
  const head = [0x21, 0xf9, 4, 0x04, delay & 255, delay >> 8, 0, 0,  // each frame stays until the next covers it
    0x2c, 0, 0, 0, 0, width & 255, width >> 8, height & 255, height >> 8, 0, 8];
  const out = new Uint8Array(head.length + data.length);
  out.set(head);
  out.set(data, head.length);
  return out;
}

// The GIF of frames made by gifFrame, width x height, looping.
export function gif(width, height, frames) {
  const head = [...'GIF89a'].map((c) => c.charCodeAt(0));
  head.push(width & 255, width >> 8, height & 255, height >> 8, 0xf7, 0, 0);  // a global table of 256 colours
  for (const c of PALETTE) head.push(c >> 16, (c >> 8) & 255, c & 255);
  head.push(0x21, 0xff, 11, ...[...'NETSCAPE2.0'].map((c) => c.charCodeAt(0)), 3, 1, 0, 0, 0);  // loop for ever
  return new Blob([new Uint8Array(head), ...frames, new Uint8Array([0x3b])], { type: 'image/gif' });
}
