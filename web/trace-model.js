// The trace model: the steps of one run as the engine wrote them (trace
// version 5), and each store's state at any step, rebuilt from a starting
// point and the events after it. It knows the format, not the deque: the
// block size, the counters, the costs and the stores come from the header.
//
// Step n (from 1) is the n-th step that ran an operation; state n is each
// store as step n left it, and state 0 is the empty start. A refused step
// runs nothing, so it is kept only as its line's error.
//
// A state is rebuilt, never kept for every step (that would cost memory in
// proportion to steps x blocks). Its starting points are:
// - the empty start;
// - the engine's checkpoints, each every block of a store after a step;
// - the model's own snapshots, taken every SNAPSHOT_EVERY steps as the
//   steps arrive, so that a rebuild applies few steps at any trace length.
// A snapshot costs little: it shares its blocks with the states made from
// it, and a state copies a block before it changes one it shares (see own).

const SNAPSHOT_EVERY = 1000;

let stateStamps = 0;  // each state's mark on the blocks it may change in place

// One store's blocks and counters after some step, and its layout: the
// named numbers of its container's shape beyond the blocks (the ring's
// pointer array), empty for a store that has none.
class StoreState {
  constructor(facts, layout = {}) {
    this.facts = facts;
    this.at = 0;                       // the step this state is after
    this.counters = { ...facts.empty };
    this.layout = { ...layout };
    this.before = this.counters;       // the counters before step `at`
    this.blocks = [];                  // in block order: blocks[k] is block number k
    this.byId = null;                  // block id -> block, made when first needed
    this.used = 0;                     // used slots in all blocks
    this.totals = facts.costs.map(() => 0);  // each cost, summed over steps 1..at
    this.stamp = ++stateStamps;
  }

  // A block: its identity, its place (see index), its slots (null = free),
  // how many are used, where a store of block pointers (the ring) holds
  // its pointer (null in the others), and the stamp of the state that may
  // change it.
  makeBlock(id, place, slots = new Array(this.facts.block_size).fill(null), used = 0, pointer = null) {
    return { id, place, slots, used, pointer, stamp: this.stamp };
  }

  // Its number. Blocks come and go only at the ends, so a block added
  // before the first takes the first's place less one: places keep their
  // order, and a block's number is its distance from the first's.
  index(block) { return block.place - this.blocks[0].place; }

  // The block with this id. Most steps touch an end block, so the ends are
  // tried before the map, which a state makes only when it needs it.
  // Undefined when no block has it.
  lookup(id) {
    const { blocks } = this;
    const n = blocks.length;
    if (n > 0 && blocks[n - 1].id === id) return blocks[n - 1];
    if (n > 0 && blocks[0].id === id) return blocks[0];
    if (this.byId === null) this.byId = new Map(blocks.map((block) => [block.id, block]));
    return this.byId.get(id);
  }

  // The block with this id, safe to change: a block this state shares with
  // a snapshot or another state is copied first.
  own(id) {
    const block = this.lookup(id);
    if (block === undefined) throw new Error(`step ${this.at}: no block has id ${id}`);
    if (block.stamp === this.stamp) return block;
    const copy = this.makeBlock(id, block.place, block.slots.slice(), block.used, block.pointer);
    this.blocks[this.index(block)] = copy;
    if (this.byId !== null) this.byId.set(id, copy);
    return copy;
  }

  // What a snapshot keeps: no id map, so that a snapshot costs one
  // reference a block.
  snapshot() {
    this.stamp = ++stateStamps;
    return { at: this.at, counters: this.counters, before: this.before, layout: this.layout,
      blocks: this.blocks.slice(), used: this.used, totals: this.totals.slice() };
  }

  static restore(facts, snap) {
    const state = new StoreState(facts);
    Object.assign(state, snap, { blocks: snap.blocks.slice(), totals: snap.totals.slice() });
    return state;
  }

  // The state an engine checkpoint describes: every block with its used
  // slots, and all four counters. The running totals are this state's.
  adopt(checkpoint) {
    this.stamp = ++stateStamps;
    this.counters = { ...checkpoint.counters };
    if (checkpoint.layout) this.layout = { ...checkpoint.layout };
    this.blocks = [];
    this.byId = null;
    this.used = 0;
    checkpoint.blocks.forEach(([id, first, values, pointer = null], k) => {
      const slots = new Array(this.facts.block_size).fill(null);
      values.forEach((value, i) => { slots[first + i] = value; });
      this.blocks.push(this.makeBlock(id, k, slots, values.length, pointer));
      this.used += values.length;
    });
  }

  // Step at + 1, whose record for this store is `record`. Only the events
  // that change a block row or move a pointer act here; the others (links
  // followed, blocks moved by a rotation, renumbering, reads, tallies) are
  // for those who draw the step.
  apply(record) {
    this.at += 1;
    this.before = this.counters;
    const changed = record.counters;
    if (changed) {
      // A fresh object: `before` keeps the old one.
      const counters = {};
      for (const name of this.facts.counters) counters[name] = name in changed ? changed[name] : this.before[name];
      this.counters = counters;
    }
    // A fresh object too, so that a snapshot keeps the one it shares.
    if (record.layout) this.layout = { ...this.layout, ...record.layout };
    const { cost } = record;
    if (cost) {
      const { costs } = this.facts;
      for (let i = 0; i < costs.length; i++) this.totals[i] += cost[costs[i]] || 0;
    }
    const events = record.events;
    if (!events) return;
    for (const event of events) {
      switch (event[0]) {
        case 'added': {
          const [, id, end, pointer = null] = event;
          const n = this.blocks.length;
          if (end === 'first') {
            const block = this.makeBlock(id, n ? this.blocks[0].place - 1 : 0, undefined, 0, pointer);
            this.blocks.unshift(block);
            this.byId?.set(id, block);
          } else {
            const block = this.makeBlock(id, n ? this.blocks[n - 1].place + 1 : 0, undefined, 0, pointer);
            this.blocks.push(block);
            this.byId?.set(id, block);
          }
          break;
        }
        case 'discarded': {
          const block = event[2] === 'first' ? this.blocks.shift() : this.blocks.pop();
          this.byId?.delete(block.id);
          this.used -= block.used;
          break;
        }
        case 'copied':  // a growth moved this block's pointer
          this.own(event[1]).pointer = event[3];
          break;
        case 'all_discarded':
          this.blocks = [];
          this.byId = null;
          this.used = 0;
          break;
        case 'written': {
          const [, id, slot, value] = event;
          const block = this.own(id);
          if (block.slots[slot] === null) { block.used += 1; this.used += 1; }
          block.slots[slot] = value;
          break;
        }
        case 'removed': {
          const [, id, slot] = event;
          const block = this.own(id);
          if (block.slots[slot] !== null) { block.used -= 1; this.used -= 1; }
          block.slots[slot] = null;
          break;
        }
        default:  // changes no block
      }
    }
  }
}

// One store through the run: the state that follows the arriving steps,
// the snapshots it leaves, and the state last asked for.
class StoreTrace {
  constructor(model, name) {
    this.model = model;
    this.name = name;
    const layout = model.facts.stores.find((store) => store.name === name).layout;
    this.head = new StoreState(model.facts, layout);  // after the last step in
    this.snapshots = [this.head.snapshot()];   // by `at`, ascending
    this.cursor = StoreState.restore(model.facts, this.snapshots[0]);
    this.printed = [];  // the steps whose record has an output, ascending
  }

  arrived(record, checkpoint) {
    this.head.apply(record);
    if (record.output) this.printed.push(this.head.at);
    if (checkpoint) this.head.adopt(checkpoint);
    const last = this.snapshots[this.snapshots.length - 1];
    if (checkpoint || this.head.at - last.at >= SNAPSHOT_EVERY) this.snapshots.push(this.head.snapshot());
  }

  // The state after step n (0 <= n <= steps in), moved there from the
  // state last asked for: forward when no snapshot lies between, otherwise
  // from the nearest snapshot at or before n.
  stateAt(n) {
    let lo = 0;
    let hi = this.snapshots.length - 1;
    while (lo < hi) {  // the last snapshot at or before n
      const mid = (lo + hi + 1) >> 1;
      if (this.snapshots[mid].at <= n) lo = mid; else hi = mid - 1;
    }
    const start = this.snapshots[lo];
    if (this.cursor.at > n || this.cursor.at < start.at) {
      this.cursor = StoreState.restore(this.model.facts, start);
    }
    while (this.cursor.at < n) this.cursor.apply(this.model.record(this.cursor.at + 1, this.name));
    return this.cursor;
  }

  // A copy of the state after step n - 1, to play step n's moves on,
  // sharing its blocks until it changes one (see own).
  stateBefore(n) {
    const state = this.stateAt(n - 1);
    return StoreState.restore(this.model.facts, state.snapshot());
  }

  // How many steps 1..n printed something.
  printedBy(n) {
    let lo = 0;
    let hi = this.printed.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.printed[mid] <= n) lo = mid + 1; else hi = mid;
    }
    return lo;
  }
}

export class TraceModel {
  constructor(facts) {
    if (facts.version !== 5) throw new Error(`the engine wrote trace version ${facts.version}; this page reads version 5`);
    this.facts = facts;
    this.names = facts.stores.map((store) => store.name);
    this.steps = [];            // the steps that ran an operation; step n is steps[n - 1]
    this.commands = new Map();  // script line -> its command (only a line's first step names it)
    this.errors = new Map();    // script line -> why it was refused
    this.notes = [];            // the numbered sentences, in the order they first came
    this.lastLine = 0;          // the line of the last step in, refused or not
    this.stores = new Map(this.names.map((name) => [name, new StoreTrace(this, name)]));
    // The steps worth jumping to, by kind, ascending (see mark).
    this.marked = { added: [], discarded: [], rotated: [] };
    this.stages = [];           // the stages, in order: {name, step (its first), line}
  }

  // Files step n under the kinds of step it is, from its events: one that
  // adds a block, one that discards one, one that moves blocks (the
  // queue's rotation, its "out" and "back" events, listed or tallied).
  // Done once as the step comes, so that a jump is a search, not a scan.
  mark(step, n) {
    let added = false;
    let discarded = false;
    let rotated = false;
    const seen = [];
    for (const name of this.names) {
      const record = step.stores[name];
      if (seen.includes(record)) continue;
      seen.push(record);
      const events = record.events;
      if (!events) continue;
      for (const event of events) {
        const kind = event[0];
        if (kind === 'added') added = true;
        else if (kind === 'discarded' || kind === 'all_discarded') discarded = true;
        else if (kind === 'out' || kind === 'back' || (kind === 'tally' && (event[1] === 'out' || event[1] === 'back'))) rotated = true;
      }
    }
    if (added) this.marked.added.push(n);
    if (discarded) this.marked.discarded.push(n);
    if (rotated) this.marked.rotated.push(n);
    // A stage's first step names it; the stage runs to the next one, or
    // to the end of its line.
    if (step.stage !== undefined) this.stages.push({ name: step.stage, step: n, line: step.line });
  }

  // The first step of this kind after step n, or with `before` the last
  // one before it; 0 when there is none.
  nearest(kind, n, before = false) {
    const steps = this.marked[kind];
    const i = firstAbove(steps, (step) => step, before ? n - 1 : n);
    if (before) return i > 0 ? steps[i - 1] : 0;
    return i < steps.length ? steps[i] : 0;
  }

  // The index in `stages` of the stage step n is in, or -1.
  stageOf(n) {
    const i = firstAbove(this.stages, (stage) => stage.step, n) - 1;
    return i >= 0 && this.steps[n - 1].line === this.stages[i].line ? i : -1;
  }

  // One step object, as parsed from its line.
  add(step) {
    this.lastLine = step.line;
    if (step.command !== undefined) this.commands.set(step.line, step.command);
    resolveSame(step.stores);
    if (step.checkpoint) resolveSame(step.checkpoint);
    if (step.error === undefined) {
      // A sentence that is a string takes the next number while there are
      // numbers left. A store whose value named another store has that
      // store's record (resolveSame), counted once.
      const counted = [];
      for (const name of this.names) {
        const record = step.stores[name];
        if (counted.includes(record)) continue;
        counted.push(record);
        // The header says how many distinct sentences the engine numbers.
        if (typeof record.note === 'string' && this.notes.length < this.facts.numbered_notes) this.notes.push(record.note);
      }
      this.steps.push(step);
      this.mark(step, this.steps.length);
      for (const [name, trace] of this.stores) trace.arrived(step.stores[name], step.checkpoint?.[name]);
    } else {
      this.errors.set(step.line, step.error);
      // A checkpoint on a refused step is the state after the steps so far,
      // which the head already holds: nothing to adopt.
    }
  }

  get length() { return this.steps.length; }
  step(n) { return n > 0 ? this.steps[n - 1] : null; }
  record(n, name) { return this.steps[n - 1].stores[name]; }
  command(line) { return this.commands.get(line) ?? ''; }
  note(record) { return typeof record.note === 'number' ? this.notes[record.note] : record.note ?? ''; }
  stateAt(n, name) { return this.stores.get(name).stateAt(n); }
  stateBefore(n, name) { return this.stores.get(name).stateBefore(n); }
}

// The index of the first item whose key is above n, in items ascending by key.
function firstAbove(items, key, n) {
  let lo = 0;
  let hi = items.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (key(items[mid]) <= n) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// A store whose value is a string has the same record as the store it
// names, earlier in the same step.
function resolveSame(byStore) {
  for (const name in byStore) {
    if (typeof byStore[name] === 'string') byStore[name] = byStore[byStore[name]];
  }
}
