// The zip writer the SCORM package is made with (web/zip.js), in node: its
// CRC-32 against known values, and its archives read back by this
// machine's own zip readers where it has them.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { crc32, unzip, zip } from '../zip.js';

const bytes = (text) => new TextEncoder().encode(text);
const has = (tool) => spawnSync(tool, ['--version'], { stdio: 'ignore' }).error === undefined;

describe('the zip writer', () => {
  test('CRC-32 of known texts', () => {
    const known = [
      ['', 0],
      ['a', 0xe8b7be43],
      ['123456789', 0xcbf43926],
      ['The quick brown fox jumps over the lazy dog', 0x414fa339],
      // Every byte value once: the whole table is used.
      [Uint8Array.from({ length: 256 }, (_, i) => i), 0x29058c73],
    ];
    for (const [input, crc] of known) assert.equal(crc32(typeof input === 'string' ? bytes(input) : input), crc, String(input).slice(0, 20));
  });

  // Files of every kind the package holds: text, a UTF-8 name, bytes of
  // every value, an empty file, and a name in a folder.
  const files = [
    { name: 'imsmanifest.xml', data: '<?xml version="1.0"?>\n<manifest/>\n' },
    { name: 'pagé €.html', data: '<p>\u00e9\u20ac\u{1f600}</p>' },
    { name: 'bytes.bin', data: Uint8Array.from({ length: 1000 }, (_, i) => (i * 7) & 0xff) },
    { name: 'empty.txt', data: '' },
    { name: 'folder/inner.txt', data: 'inner' },
  ];
  const asBytes = (data) => (typeof data === 'string' ? bytes(data) : data);

  test('an archive reads back whole, and the same files give the same bytes', () => {
    const archive = zip(files);
    assert.deepEqual(unzip(archive).map(({ name, data }) => [name, [...data]]), files.map(({ name, data }) => [name, [...asBytes(data)]]));
    assert.deepEqual(zip(files), archive);
    // A damaged byte is found by its CRC-32.
    const damaged = archive.slice();
    damaged[archive.indexOf('<'.charCodeAt(0))] ^= 1;
    assert.throws(() => unzip(damaged), /CRC-32 differs/);
  });

  test("python's zipfile and unzip accept the archive and find the same files", { skip: !has('python3') && !has('unzip') && 'no zip reader here' }, () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'zip-test-'));
    try {
      const file = path.join(dir, 'a.zip');
      writeFileSync(file, zip(files));
      if (has('python3')) {
        const read = execFileSync('python3', ['-c', `
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps([[i.filename, list(z.read(i))] for i in z.infolist()]))`, file], { encoding: 'utf8' });
        assert.deepEqual(JSON.parse(read), files.map(({ name, data }) => [name, [...asBytes(data)]]));
      }
      if (has('unzip')) {
        const tested = execFileSync('unzip', ['-t', file], { encoding: 'utf8' });
        assert.match(tested, /No errors detected/);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
