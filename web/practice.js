// Practice: lesson after lesson of one question each, made by the engine
// from a seed (explore_practice_lesson) and played as any lesson is, so
// that the question is held, scored once and explained by the lesson's own
// rules. This keeps the tally across them: each seed counted once, when its
// question is marked, or as wrong when it is left unanswered for the next.

import { count } from './dom.js';

const KEY = 'deque-explorer-practice';
export const SEEDS = 2 ** 32;

// A seed from the address, or null when it names none.
export function seedOf(text) {
  return /^[0-9]{1,10}$/.test(text) && Number(text) < SEEDS ? Number(text) : null;
}

export function randomSeed() {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

export class Practice {
  // `box`: the practice part of the lesson's section; `storage`: where the
  // tally is kept, or null; `next(seed)`: opens the practice lesson of seed.
  // What it shows is said with each step's slide (Explorer.spoken).
  constructor(box, storage, next) {
    this.box = box;
    this.storage = storage;
    this.seed = null;
    this.tally = {};
    try { this.tally = JSON.parse(storage?.getItem(KEY) ?? '{}') ?? {}; } catch { this.tally = {}; }
    this.note = '';  // what became of the question left for this one
    box.querySelector('[data-practice="next"]').onclick = () => {
      const skipped = !(this.seed in this.tally);
      if (skipped) this.count(false);
      this.note = skipped ? `Question ${this.seed}, left unanswered, counts as wrong. ` : '';
      next((this.seed + 1) % SEEDS);
    };
    document.addEventListener('lesson-score', ({ detail }) => {
      if (this.seed !== null && detail.finished && !(this.seed in this.tally)) this.count(detail.right === detail.total);
    });
  }

  start(seed) {
    this.seed = seed;
    this.box.hidden = false;
    this.draw();
  }

  stop() {
    this.seed = null;
    this.note = '';
    this.box.hidden = true;
    this.box.querySelector('.practice-score').textContent = '';
  }

  count(right) {
    this.tally[this.seed] = right ? 1 : 0;
    try { this.storage?.setItem(KEY, JSON.stringify(this.tally)); } catch { /* kept for this visit */ }
    this.draw();
  }

  draw() {
    const marks = Object.values(this.tally);
    const right = marks.filter((mark) => mark === 1).length;
    this.box.querySelector('.practice-score').textContent = this.note + (marks.length === 0
      ? `Practice question ${this.seed}: no questions practised yet.`
      : `Practice question ${this.seed}. So far ${count(right)} of ${count(marks.length)} right.`);
  }
}
