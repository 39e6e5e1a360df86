// The scorebook (web/scorebook.js) in node: an item is scored at its first
// answer only, whatever the learner does after; passing it unanswered
// forfeits it; a reload finds the score, another lesson does not; and the
// CSV export quotes what it must. Run by CTest (web.scorebook).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Scorebook, textKey, toCsv } from '../scorebook.js';
import { parseCsv } from './csv.mjs';

// A Storage as the browser's: strings in, strings out.
function memoryStorage() {
  const map = new Map();
  return {
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => { map.set(k, String(v)); },
    removeItem: (k) => { map.delete(k); },
    map,
  };
}
const refusing = {
  getItem() { throw new Error('SecurityError'); },
  setItem() { throw new Error('SecurityError'); },
  removeItem() { throw new Error('SecurityError'); },
};

const ids = ['line 3', 'line 5', 'line 9'];

describe('the scorebook', () => {
  test('farming: a wrong first answer stays wrong through ten rounds of show, back and the right answer', () => {
    const book = new Scorebook(memoryStorage(), 'k');
    assert.equal(book.answer('line 3', 0, 1, '7', '4'), true);
    for (let i = 0; i < 10; i++) assert.equal(book.answer('line 3', 1, 1, '4', '4'), false);
    assert.equal(book.forfeit('line 3'), false, 'an answered item is not forfeited later');
    assert.deepEqual(book.tally(ids), { right: 0, asked: 1, total: 3, finished: false });
    assert.equal(book.get('line 3').outcome, 'wrong');
    assert.equal(book.get('line 3').given, '7');
  });

  test('peeking and jumping past forfeit: asked, never right, and a later right answer does not score', () => {
    const book = new Scorebook(memoryStorage(), 'k');
    assert.equal(book.forfeit('line 5', 1, '10'), true);  // next, then back
    assert.equal(book.answer('line 5', 1, 1, '10', '10'), false);
    for (const id of ['line 3', 'line 9']) book.forfeit(id);  // a jump past both
    assert.deepEqual(book.tally(ids), { right: 0, asked: 3, total: 3, finished: true });
    assert.deepEqual(ids.map((id) => book.get(id).outcome), ['forfeited', 'forfeited', 'forfeited']);
  });

  test('parts: a step of three guesses scores the guesses right, once', () => {
    const book = new Scorebook(memoryStorage(), 'k');
    book.answer('step 50', 2, 3, '', '');
    book.answer('step 50', 3, 3, '', '');
    book.forfeit('step 51', 3);
    assert.deepEqual(book.tally(['step 50', 'step 51']), { right: 2, asked: 6, total: 2, finished: true });
  });

  test('a reload finds the answers; another text does not; clearing starts again', () => {
    const storage = memoryStorage();
    const key = `lesson-${textKey('## A\npush_back 1\n')}`;
    assert.notEqual(key, `lesson-${textKey('## B\npush_back 1\n')}`);
    assert.notEqual(textKey('ab'), textKey('ba'));
    const first = new Scorebook(storage, key);
    first.answer('line 3', 1, 1, '1', '1');
    first.forfeit('line 5');
    const reloaded = new Scorebook(storage, key);
    assert.equal(reloaded.kept, true);
    assert.deepEqual(reloaded.tally(ids), { right: 1, asked: 2, total: 3, finished: false });
    assert.equal(reloaded.answer('line 3', 0, 1, '2', '1'), false, 'still scored once after the reload');
    assert.deepEqual(new Scorebook(storage, `lesson-${textKey('other')}`).tally(ids).asked, 0);
    reloaded.clear();
    assert.deepEqual(new Scorebook(storage, key).tally(ids), { right: 0, asked: 0, total: 3, finished: false });
    // What is kept and is not a scorebook's is ignored, not trusted.
    storage.setItem(key, '[["line 3",{"outcome":"right?"}],"x"]');
    assert.equal(new Scorebook(storage, key).tally(ids).asked, 0);
    storage.setItem(key, '{not json');
    assert.equal(new Scorebook(storage, key).tally(ids).asked, 0);
  });

  test('a storage that throws (a page opened as a file) keeps the score in memory and says it is not kept', () => {
    for (const storage of [refusing, null]) {
      const book = new Scorebook(storage, 'k');
      assert.equal(book.kept, false);
      book.answer('line 3', 1, 1, '1', '1');
      assert.equal(book.answer('line 3', 1, 1, '1', '1'), false);
      book.clear();
      assert.equal(book.tally(ids).asked, 0);
    }
    // Storage that refuses only writes (full): scored in memory all the same.
    const full = { ...memoryStorage(), setItem() { throw new Error('QuotaExceededError'); } };
    const book = new Scorebook(full, 'k');
    book.answer('line 3', 1, 1, '1', '1');
    assert.equal(book.kept, false);
    assert.equal(book.tally(ids).right, 1);
  });

  test('CSV: commas, quotes and line breaks in a cell are quoted, and the rows read back as written', () => {
    const rows = [['line', 'question'], [3, 'How many, "really"?\nSay it'], [5, 'plain'], [7, '']];
    const csv = toCsv(rows);
    assert.equal(csv, 'line,question\r\n3,"How many, ""really""?\nSay it"\r\n5,plain\r\n7,\r\n');
    assert.deepEqual(parseCsv(csv), rows.map((row) => row.map(String)));
  });
});
