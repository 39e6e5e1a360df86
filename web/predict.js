// A step in words, for those who do not see the panels' colours and marks,
// and predict mode: before a step, the learner guesses what it will do in a
// store of their choice; the step's own records then mark each guess.
// Nothing here knows a rule of the deque: every answer is read from the
// step's record (its events and costs) and the states the model rebuilds.

import { costCount } from './cost-chart.js';
import { count, plural } from './dom.js';
import { STEPPING } from './navigation.js';
import { Scorebook, textKey } from './scorebook.js';

// What a step's events name, by kind, as the words say them.
const SLOT_EVENTS = { read: 'read', written: 'wrote', removed: 'removed' };
// The events put in words a step, at most, of each kind.
const SAID_EVENTS = 3;

// Block number of the block with this id after step n, or before it when
// the step discarded it; null when neither state has it.
function blockNumber(model, n, name, id) {
  for (const at of [n, n - 1]) {
    if (at < 0) continue;
    const state = model.stateAt(at, name);
    const block = state.lookup(id);
    if (block !== undefined) return state.index(block);
  }
  return null;
}

// Head, tail, the slots the step read, wrote or emptied, and the counters
// it changed, in one text for store `name` at step n.
export function describeState(model, n, name) {
  const state = model.stateAt(n, name);
  const { counters, before } = state;
  const blocks = state.blocks.length;
  const parts = [];
  if (blocks === 0) parts.push('no blocks');
  else {
    parts.push(`head: block 0, slot ${counters.head_pos}; tail: block ${blocks - 1}, slot ${counters.tail_pos}`);
  }
  const record = n > 0 ? model.record(n, name) : null;
  if (record) {
    const said = { read: [], written: [], removed: [] };
    const ids = [];
    for (const event of record.events ?? []) {
      if (event[0] in said && said[event[0]].length < SAID_EVENTS) said[event[0]].push(event);
    }
    for (const kind of Object.keys(said)) ids.push(...said[kind]);
    const numbers = new Map(ids.map((event) => [event[1], blockNumber(model, n, name, event[1])]));
    // The model's cursor moved; the state at n is asked for again.
    model.stateAt(n, name);
    for (const [kind, events] of Object.entries(said)) {
      if (events.length === 0) continue;
      const where = events.map(([, id, slot, value]) => {
        const k = numbers.get(id);
        return `${value} at ${k === null ? 'a discarded block' : `block ${k}`}, slot ${slot}`;
      });
      parts.push(`${SLOT_EVENTS[kind]} ${where.join(', ')}`);
    }
    const changed = Object.keys(record.counters ?? {});
    if (changed.length > 0) {
      parts.push('changed: ' + changed.map((c) => `${c} ${before[c]} to ${counters[c]}`).join(', '));
    }
  }
  return parts.join('. ') + '.';
}

// The non-zero costs of a record, in words: "2 block copies, 1 blocks added".
export function costWords(record) {
  const cost = record?.cost ?? {};
  const words = Object.entries(cost).map(([name, value]) => `${name.replace(/_/g, ' ')} ${value}`);
  return words.length > 0 ? words.join(', ') : 'no cost';
}

// Each cost's short name, one and many, for the line that compares the
// stores; a cost not named here is said by its own name.
const SHORT = {
  blocks_walked: ['link', 'links'], block_copies: ['copy', 'copies'],
  blocks_added: ['block added', 'blocks added'], blocks_discarded: ['block discarded', 'blocks discarded'],
  pointer_growths: ['array growth', 'array growths'], pointers_copied: ['pointer copied', 'pointers copied'],
};
const short = (n, kind) => (SHORT[kind] ? plural(n, ...SHORT[kind]) : costCount(n, kind));

// What step n cost each store, in a few words a store: "list 3 links ·
// queue 10 copies · ring 1 index". A store that spent nothing says its own
// cost as 0 (the first of its costs that not every store has), or, when it
// reached its block through a pointer slot (the record's at has one), the
// one index it took; a step that reached no slot costs "nothing".
export function compareCosts(model, n, joiner = ' \u00b7 ') {
  const shared = model.facts.costs.filter((k) => model.facts.stores.every((s) => (s.costs ?? model.facts.costs).includes(k)));
  return model.facts.stores.map((store) => {
    const record = model.record(n, store.name);
    const cost = record?.cost ?? {};
    const spent = Object.keys(cost).filter((k) => cost[k] > 0).map((k) => short(cost[k], k));
    if (spent.length === 0) {
      const own = (store.costs ?? model.facts.costs).find((k) => !shared.includes(k));
      spent.push(!record?.at ? 'nothing' : record.at.length > 4 ? '1 index' : own ? short(0, own) : 'nothing');
    }
    return `${store.name} ${spent.join(', ')}`;
  }).join(joiner);
}

// Why the step's links walked or block copies came to what they did, told
// from its events: the list's walk block by block, the queue's moves out
// to the scratch queue and back.
export function explainMoved(model, n, name, moved) {
  const events = model.record(n, name).events ?? [];
  const number = (id) => blockNumber(model, n, name, id);
  const links = events.filter(([kind]) => kind === 'link');
  const tally = (kind) => events.filter((e) => e[0] === 'tally' && e[1] === kind).reduce((sum, e) => sum + e[2], 0);
  let said;
  if (links.length > 0) {
    const path = [number(links[0][1]), ...links.map((e) => number(e[2]))];
    const more = tally('link');
    said = `the list walks ${plural(links.length + more, 'link', 'links')}: block ${path.join(' \u2192 ')}` +
      (more > 0 ? ` \u2192 \u2026, and ${plural(more, 'more link', 'more links')} counted` : '');
  } else {
    const outs = events.filter(([kind]) => kind === 'out');
    const out = outs.length + tally('out');
    const back = events.filter(([kind]) => kind === 'back').length + tally('back');
    const distinct = new Set(outs.map((e) => e[1])).size;
    if (out === 0 && back === 0) said = 'no link was walked and no block copied';
    else if (out === back && distinct === out) {
      said = `${plural(out, 'block', 'blocks')}, ${out === 1 ? 'copied' : 'each copied'} out to the scratch queue and back`;
    } else said = `${plural(out, 'copy', 'copies')} out to the scratch queue + ${count(back)} back`;
  }
  model.stateAt(n, name);
  return `${count(moved)} = ${said}`;
}

// How the step found its slot, from the record's at: the engine's own
// position, row slot, block and slot.
export function explainReach(model, n, name) {
  const at = model.record(n, name).at;
  if (!at) return 'the step reached no slot';
  const [p, r, k, slot] = at;
  const size = model.facts.block_size;
  return `position ${count(p)} + head_pos ${count(r - p)} = row slot ${count(r)}: block ${count(r)} / ${size} = ${k}, slot ${count(r)} % ${size} = ${slot}`;
}

// Which blocks came or went, from the record's added and discarded events.
export function explainBlocks(model, n, name) {
  const events = model.record(n, name).events ?? [];
  const ends = { first: 'the front', last: 'the back' };
  const said = events.flatMap((e) => (e[0] === 'added' ? [`a block was added at ${ends[e[2]]}`]
    : e[0] === 'discarded' ? [`a block was discarded at ${ends[e[2]]}`]
      : e[0] === 'all_discarded' ? [`every block was discarded (${e[1]})`] : []));
  return said.length > 0 ? said.join(', then ') : 'no block was added or discarded';
}

// The answers to the three questions, for store `name` at step n, from its
// record: the first slot the step read, wrote or emptied (its block's
// number and slot, or null), the blocks walked and block copies together,
// and whether a block was added, discarded, both or neither.
function answers(model, n, name) {
  const record = model.record(n, name);
  const events = record.events ?? [];
  const slotEvent = events.find((event) => event[0] in SLOT_EVENTS);
  let reach = null;
  if (slotEvent) {
    const k = blockNumber(model, n, name, slotEvent[1]);
    if (k !== null) reach = { block: k, slot: slotEvent[2] };
  }
  const cost = record.cost ?? {};
  const moved = (cost.blocks_walked ?? 0) + (cost.block_copies ?? 0);
  const added = events.some((event) => event[0] === 'added');
  const discarded = events.some((event) => event[0] === 'discarded' || event[0] === 'all_discarded');
  const blocks = added && discarded ? 'both' : added ? 'added' : discarded ? 'discarded' : 'neither';
  model.stateAt(n, name);
  return { reach, moved, blocks };
}

const BLOCK_CHANGES = { neither: 'neither', added: 'a block added', discarded: 'a block discarded', both: 'both' };

// Predict mode's form, in `box`: the store to guess for, the three guesses,
// and the marks and score once the step is shown. `page`: model, n,
// length, script, go(n), chooseStore(name). Each step's guesses are scored
// once, at their first answer, in a scorebook kept by the script's text
// (in `storage`, or in memory when null); a step shown before its guesses
// were given is forfeited.
export class Predict {
  constructor(page, box, storage = null) {
    this.page = page;
    this.box = box;
    this.storage = storage;
    this.book = null;
    this.bookOf = null;  // the script the book is of
    this.marked = null;  // {model, n}: the step whose guesses are marked
    this.asking = null;  // {model, n}: the step the fields were emptied for
    const form = box.querySelector('form');
    this.form = form;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.check();
    });
    form.elements.store.addEventListener('change', () => page.chooseStore(form.elements.store.value));
  }

  get score() {
    const { script } = this.page;
    if (this.bookOf !== script) {
      this.bookOf = script;
      this.book = new Scorebook(this.storage, `deque-explorer-predict-${textKey(script)}`);
    }
    return this.book;
  }

  // Whether the guesses for the step after the one shown are still to come.
  get open() {
    const { model, n, length } = this.page;
    return model !== null && n < length && !this.score.has(`step ${n + 1}`);
  }

  // The page went past step n + 1 with its guesses not given: forfeited.
  passed(n) { if (n < this.page.length) this.score.forfeit(`step ${n + 1}`, 3); }

  // The store chosen by its tab (on a phone, the one shown) is guessed for.
  follow(name) {
    const select = this.form.elements.store;
    if ([...select.options].some((o) => o.value === name)) select.value = name;
  }

  // The stores to choose from, once a trace's header has come.
  stores(names) {
    const select = this.form.elements.store;
    const kept = select.value;
    if ([...select.options].map((o) => o.value).join() === names.join()) return;
    select.replaceChildren(...names.map((name) => new Option(`${name} store`, name)));
    if (names.includes(kept)) select.value = kept;
  }

  // The form follows the step shown: the question is about the next step;
  // marks stay only on the step they were given for.
  draw() {
    const { model, n, length } = this.page;
    const next = n + 1;
    const question = this.box.querySelector('.question');
    const marks = this.box.querySelector('.marks');
    if (this.marked && (this.marked.model !== model || this.marked.n !== n)) {
      this.marked = null;
      marks.replaceChildren();
    }
    const open = model !== null && n < length;
    const { check, block, slot, moved, blocks } = this.form.elements;
    // Each step's guesses start empty.
    if (this.asking?.model !== model || this.asking?.n !== n) {
      this.asking = { model, n };
      block.value = slot.value = moved.value = '';
      blocks.value = 'neither';
    }
    check.disabled = !open;
    // At the last step the button goes off: focus goes to the stepping
    // controls rather than the page's body.
    if (!open && document.activeElement === check) this.page.nav.focusSteps(STEPPING.indexOf('last'));
    question.textContent = open
      ? `Predict step ${next}: ${model.step(next).operation}`
      : 'There is no next step to predict.';
    const { right, asked } = this.score.tally([...this.score.items.keys()]);
    this.box.querySelector('.score').textContent = `Score: ${right} of ${asked} guesses right` +
      (this.score.kept ? '' : ' (this browser does not let the page keep it: it is lost when the page is closed)');
  }

  // Marks the guesses against step n + 1, and shows it.
  check() {
    const { model } = this.page;
    const next = this.page.n + 1;
    if (!model || next > this.page.length) return;
    const { elements } = this.form;
    const name = elements.store.value;
    const truth = answers(model, next, name);
    const record = model.record(next, name);
    const reason = model.note(record);
    const number = (field) => (field.value.trim() === '' ? null : Number(field.value));
    const guessBlock = number(elements.block);
    const guessSlot = number(elements.slot);
    const guessMoved = number(elements.moved) ?? 0;
    // Each row: what was asked, the guess, the answer, right, and the
    // answer's parts, said when the guess was wrong.
    const rows = [
      ['the block and slot reached',
        guessBlock === null && guessSlot === null ? 'none' : `block ${guessBlock ?? '?'}, slot ${guessSlot ?? '?'}`,
        truth.reach ? `block ${truth.reach.block}, slot ${truth.reach.slot}` : 'none',
        truth.reach ? guessBlock === truth.reach.block && guessSlot === truth.reach.slot
          : guessBlock === null && guessSlot === null, () => explainReach(model, next, name)],
      ['blocks walked or block copies', String(guessMoved), String(truth.moved), guessMoved === truth.moved,
        () => explainMoved(model, next, name, truth.moved)],
      ['a block added or discarded', BLOCK_CHANGES[elements.blocks.value], BLOCK_CHANGES[truth.blocks],
        elements.blocks.value === truth.blocks, () => explainBlocks(model, next, name)],
    ];
    const right = rows.filter((row) => row[3]).length;
    const counted = this.score.answer(`step ${next}`, right, rows.length, '', '');
    this.page.go(next);
    const marks = this.box.querySelector('.marks');
    const parts = rows.map(([, , , ok, explain]) => (ok ? '' : explain()));
    marks.replaceChildren(...rows.map(([what, guess, answer, ok], i) => {
      const item = document.createElement('li');
      item.className = ok ? 'right' : 'wrong';
      item.textContent = ok
        ? `\u2714 right: ${what}, ${answer}.`
        : `\u2716 wrong: ${what}: you said ${guess}, it was ${answer}: ${parts[i]}.`;
      if (!ok) item.dataset.explained = parts[i];
      return item;
    }));
    const why = document.createElement('li');
    why.className = 'reason';
    why.textContent = `Why (${name} store): ${reason}`;
    marks.append(why);
    if (!counted) {
      const again = document.createElement('li');
      again.className = 'again';
      again.textContent = 'This step was answered before, or shown before it was guessed: the score counts its first answer only.';
      marks.append(again);
    }
    this.marked = { model, n: next };
    this.draw();
    const summary = `Step ${next}, ${name} store: ${right} of ${rows.length} right. ` +
      rows.map(([what, , answer, ok], i) => `${ok ? 'right' : 'wrong'}, ${what}: ${answer}${ok ? '' : ` (${parts[i]})`}`).join('; ') +
      `. ${reason}. Score: ${this.box.querySelector('.score').textContent.replace(/^Score: /, '')}` +
      `${counted ? '' : ' (this step was answered before or passed, and is scored once)'}.`;
    this.box.querySelector('.said').textContent = summary;
  }
}
