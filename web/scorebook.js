// The scorebook: what a learner answered, for a lesson's questions or
// predict mode's steps. Each item is scored once, at its first answer, and
// an item passed without an answer (a jump past it, a link, a peek at its
// step) is forfeited: asked, and not right. Nothing undoes either but
// clear(): going back and answering again finds the item already scored.
// Pure: no page, only a Storage-like object (or null, kept in memory).

// A short name for a text: FNV-1a over its UTF-16 units, with its length,
// so that a lesson's answers are kept apart from another lesson's.
export function textKey(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return `${h.toString(16).padStart(8, '0')}-${text.length}`;
}

export class Scorebook {
  // `storage`: getItem/setItem/removeItem, which may throw (a page opened
  // as a file), or null; `key`: the name the items are kept under.
  constructor(storage, key) {
    this.storage = storage;
    this.key = key;
    this.items = new Map();  // id -> {outcome, points, parts, given, answer}
    this.kept = storage !== null;  // false once the storage has refused
    try {
      const saved = JSON.parse(storage?.getItem(key) ?? '[]');
      for (const [id, item] of Array.isArray(saved) ? saved : []) {
        if (typeof id === 'string' && item && ['right', 'wrong', 'forfeited'].includes(item.outcome)) this.items.set(id, item);
      }
    } catch {
      this.kept = storage !== null && this.works();
    }
  }

  works() {
    try { this.storage.setItem(this.key, JSON.stringify([...this.items])); return true; } catch { return false; }
  }

  save() { if (this.kept) this.kept = this.works(); }

  get(id) { return this.items.get(id) ?? null; }
  has(id) { return this.items.has(id); }

  // Scores item `id` unless it was scored before: `points` of `parts`
  // right (1 of 1 for a question). Says whether this answer counted.
  answer(id, points, parts, given, answer) {
    if (this.items.has(id)) return false;
    this.items.set(id, { outcome: points === parts ? 'right' : 'wrong', points, parts, given, answer });
    this.save();
    return true;
  }

  // An item passed unanswered: asked, none of its parts right.
  forfeit(id, parts = 1, answer = '') {
    if (this.items.has(id)) return false;
    this.items.set(id, { outcome: 'forfeited', points: 0, parts, given: '', answer });
    this.save();
    return true;
  }

  clear() {
    this.items.clear();
    try { this.storage?.removeItem(this.key); } catch { /* refused: the memory is clear */ }
  }

  // The score over the items `ids` (every item there is to ask, scored or
  // not): right and asked count parts; total and finished count items.
  tally(ids) {
    let right = 0;
    let asked = 0;
    let done = 0;
    for (const id of ids) {
      const item = this.items.get(id);
      if (!item) continue;
      right += item.points;
      asked += item.parts;
      done++;
    }
    return { right, asked, total: ids.length, finished: done === ids.length };
  }
}

// Rows of cells as CSV (RFC 4180): a cell holding a comma, a quote or a line
// break is quoted, its quotes doubled; lines end in CRLF.
export function toCsv(rows) {
  const cell = (value) => {
    const text = String(value ?? '');
    return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
  };
  return rows.map((row) => row.map(cell).join(',')).join('\r\n') + '\r\n';
}
