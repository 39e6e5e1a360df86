// A zip archive of stored (uncompressed) files, enough for a SCORM package:
// the page inside is mostly a packed engine already, which deflate would
// barely shrink. Names are UTF-8 (flag bit 11); every entry has the same
// fixed time, so that the same files give the same bytes.

const TABLE = new Uint32Array(256);
for (let n = 0; n < 256; n++) {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  TABLE[n] = c >>> 0;
}

// CRC-32 as zip (and gzip, PNG) use it: reflected, polynomial 0xedb88320.
export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// 1980-01-01 00:00, the earliest time a zip entry can hold.
const DOS_TIME = 0;
const DOS_DATE = (1 << 5) | 1;

// `files`: [{ name, data }], data a string (written as UTF-8) or bytes.
// Returns the archive's bytes. Sizes and offsets are 32-bit: an archive
// past 4 GiB is refused rather than written wrong.
export function zip(files) {
  const encode = (text) => new TextEncoder().encode(text);
  const entries = files.map(({ name, data }) => {
    const bytes = typeof data === 'string' ? encode(data) : data;
    return { name: encode(name), bytes, crc: crc32(bytes) };
  });
  const local = entries.reduce((sum, e) => sum + 30 + e.name.length + e.bytes.length, 0);
  const central = entries.reduce((sum, e) => sum + 46 + e.name.length, 0);
  if (local + central > 0xffffffff || entries.length > 0xffff) throw new Error('too large for a zip without its 64-bit extension');
  const out = new Uint8Array(local + central + 22);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v) => { view.setUint16(at, v, true); at += 2; };
  const u32 = (v) => { view.setUint32(at, v, true); at += 4; };
  const put = (bytes) => { out.set(bytes, at); at += bytes.length; };
  // The fields a local header and a central one share, from "version
  // needed" to the name's length.
  const common = (e) => { u16(10); u16(0x0800); u16(0); u16(DOS_TIME); u16(DOS_DATE); u32(e.crc); u32(e.bytes.length); u32(e.bytes.length); u16(e.name.length); };
  for (const e of entries) {
    e.offset = at;
    u32(0x04034b50); common(e); u16(0); put(e.name); put(e.bytes);
  }
  const start = at;
  for (const e of entries) {
    u32(0x02014b50); u16(20); common(e); u16(0); u16(0); u16(0); u16(0); u32(0); u32(e.offset); put(e.name);
  }
  const size = at - start;
  u32(0x06054b50); u16(0); u16(0); u16(entries.length); u16(entries.length); u32(size); u32(start); u16(0);
  return out;
}

// The files of an archive zip() wrote (stored entries only), by the
// central directory: [{ name, data }] with data as bytes. For tests, and
// for reading a package back.
export function unzip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) end--;
  if (end < 0) throw new Error('no end of central directory');
  const files = [];
  let at = view.getUint32(end + 16, true);
  for (let i = 0; i < view.getUint16(end + 10, true); i++) {
    if (view.getUint32(at, true) !== 0x02014b50) throw new Error(`no central header at ${at}`);
    if (view.getUint16(at + 10, true) !== 0) throw new Error('a compressed entry');
    const size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const offset = view.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const dataAt = offset + 30 + view.getUint16(offset + 26, true) + view.getUint16(offset + 28, true);
    const data = bytes.subarray(dataAt, dataAt + size);
    if (crc32(data) !== view.getUint32(at + 16, true)) throw new Error(`${name}: CRC-32 differs`);
    files.push({ name, data });
    at += 46 + skip;
  }
  return files;
}
