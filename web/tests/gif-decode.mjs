// A GIF decoder for the tests, written from the format (GIF89a): the
// reference the page's encoder (web/gif.js) is read back with.
import assert from 'node:assert/strict';

// GIF's LZW, decoded as a viewer decodes it: codes widen when the table
// reaches the width's limit, and a clear code starts the table again.
export function unlzw(data, minSize) {
  const clear = 1 << minSize;
  // Each code's string: the code before its last index, that index, its length.
  const prefix = new Int32Array(4096);
  const last = new Uint8Array(4096);
  const length = new Int32Array(4096);
  for (let i = 0; i < clear; i++) { prefix[i] = -1; last[i] = i; length[i] = 1; }
  let size = minSize + 1;
  let next = clear + 2;
  let out = new Uint8Array(1 << 16);
  let n = 0;  // indices out so far
  let previous = -1;
  let acc = 0;
  let bits = 0;
  const first = (code) => { while (prefix[code] >= 0) code = prefix[code]; return last[code]; };
  for (const byte of data) {
    acc |= byte << bits;
    bits += 8;
    while (bits >= size) {
      const code = acc & ((1 << size) - 1);
      acc >>>= size;
      bits -= size;
      if (code === clear) { size = minSize + 1; next = clear + 2; previous = -1; continue; }
      if (code === clear + 1) return out.subarray(0, n);
      if (code > next || (code === next && previous < 0)) throw new Error(`code ${code} past the table (${next})`);
      if (previous >= 0 && next < 4096) {
        // The new entry: the previous string and the first index of this one
        // (of the previous, when this code is the one being made).
        prefix[next] = previous;
        last[next] = first(code === next ? previous : code);
        length[next] = length[previous] + 1;
        next++;
      }
      if (n + length[code] > out.length) { const more = new Uint8Array(2 * (n + length[code])); more.set(out); out = more; }
      for (let c = code, i = n + length[code] - 1; c >= 0; c = prefix[c], i--) out[i] = last[c];
      n += length[code];
      if (next === 1 << size && size < 12) size++;
      previous = code;
    }
  }
  throw new Error('no end code');
}

// A GIF's logical screen, global palette, loop and frames (each with its
// delay, place, size and, unless told, pixels), or an error where it is not well formed.
export function decodeGif(bytes, { pixels = true } = {}) {
  const b = Buffer.from(bytes);
  assert.equal(b.toString('latin1', 0, 6), 'GIF89a');
  const width = b.readUInt16LE(6);
  const height = b.readUInt16LE(8);
  const packed = b[10];
  assert.ok(packed & 0x80, 'a global colour table');
  const colours = 2 << (packed & 7);
  const palette = [];
  for (let i = 0; i < colours; i++) palette.push(b.readUIntBE(13 + 3 * i, 3));
  let at = 13 + 3 * colours;
  const blocks = () => {
    const data = [];
    for (let n = b[at++]; n > 0; n = b[at++]) { data.push(...b.subarray(at, at + n)); at += n; }
    return data;
  };
  const frames = [];
  let delay = null;
  let loop = null;
  for (;;) {
    const kind = b[at++];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      const label = b[at++];
      const data = blocks();
      if (label === 0xf9) delay = data[1] | (data[2] << 8);
      if (label === 0xff) loop = Buffer.from(data.slice(0, 11)).toString('latin1');
    } else if (kind === 0x2c) {
      const [x, y, w, h] = [0, 2, 4, 6].map((o) => b.readUInt16LE(at + o));
      assert.equal(b[at + 8] & 0x80, 0, 'no local colour table');
      at += 9;
      const minSize = b[at++];
      const data = blocks();
      frames.push({ x, y, w, h, delay, pixels: pixels ? unlzw(data, minSize) : null });
    } else throw new Error(`byte ${kind} at ${at - 1}`);
  }
  assert.equal(at, b.length, 'nothing after the trailer');
  return { width, height, palette, loop, frames };
}
