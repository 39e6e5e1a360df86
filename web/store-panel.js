// A store panel: one store's counters, blocks, sentence, costs and output
// at the step shown, drawn from the trace model. A step re-lays out only what
// it changed (see set), and draws a bounded number of blocks and outputs, so
// that drawing a step costs the same at any length of deque or trace.

import { count, el, plural, set } from './dom.js';
import { after, moveWords, movesOf } from './moves.js';

const SVG = 'http://www.w3.org/2000/svg';

// Blocks drawn: every block of a deque of up to the header's
// shown_whole_up_to blocks; of a longer one, the first and last
// end_blocks_shown and any block the step reached, as the terminal draws.
// Outputs drawn in the pane: those of the last OUTPUTS_SHOWN steps that
// printed, up to the step shown, and as many more before them, a batch of
// OUTPUTS_SHOWN a press, as the learner asks for. Every output is kept in
// the trace; the pane draws only these.
const OUTPUTS_SHOWN = 200;

// Makes `nodes` the children of `box`, in order, moving only those out of
// place. What leaves goes first, so that what stays is not moved past it.
function arrange(box, nodes) {
  const wanted = new Set(nodes);
  for (const child of [...box.children]) if (!wanted.has(child)) child.remove();
  nodes.forEach((node, i) => { if (box.children[i] !== node) box.insertBefore(node, box.children[i] ?? null); });
}

export class StorePanel {
  // `store`: the header's {name, container}.
  constructor(facts, store) {
    this.facts = facts;
    this.name = store.name;
    const { name } = store;
    this.section = el('section', { class: 'store', 'data-store': name, 'aria-label': `${name} store` });
    this.counters = el('div', { class: 'counters' });
    this.blocks = el('div', { class: 'blocks' });
    this.keyed = new Map();  // a block's element by its key (see place())
    this.note = el('p', { class: 'note' });
    this.cost = el('p', { class: 'cost' });
    // Focusable, so that a long output can be scrolled from the keyboard.
    this.output = el('pre', { class: 'output', tabindex: '0', role: 'region', 'aria-label': `${name} store output so far` });
    // The store's own container, drawn from its events: the header's store
    // name picks the picture (links for the list, the queue's ends and its
    // rotations, the ring's pointer array); what is drawn is what the
    // step's records say.
    this.kind = store.layout ? 'ring' : name;
    this.marks = el('div', { class: 'marks' });
    this.walk = el('p', { class: 'walk', hidden: '' });
    this.walkCount = el('b', { 'data-walk-count': '' });
    this.walkOf = el('span');
    this.walk.append('links walked this step: ', this.walkCount, this.walkOf);
    this.rotation = el('div', { class: 'rotation', hidden: '' });
    this.removed = el('p', { class: 'removed-line', hidden: '' });
    this.renumbered = el('p', { class: 'renumbered', hidden: '' });
    this.ring = el('div', { class: 'ring', hidden: '' });
    this.ringKey = '';
    // The position arithmetic of the slot the step reached, under the blocks.
    this.arithmetic = el('p', { class: 'arith', 'data-arithmetic': '', hidden: '' });
    this.marks.append(this.walk, this.rotation, this.removed, this.renumbered, this.ring);
    // What the container allows, then the step's sentence and costs, then
    // the picture: the why comes first, above the fold. The queue is drawn
    // as its container, its front and back named, and a rotation's scratch queue as a
    // second one under it.
    let container = this.blocks;
    // The ring's pointer array beside its blocks, an arrow from each used
    // slot to the block it points to (drawn once laid out: see drawArrows).
    if (this.kind === 'ring') {
      this.pointerRow = el('div', { class: 'ptrs' });
      this.pointerCells = new Map();  // a drawn pointer slot's element, by slot
      this.ringLine = el('p', { class: 'ring-line' });
      this.pointers = el('div', { class: 'ring-side' });
      this.pointers.append(this.pointerRow);
      this.arrows = document.createElementNS(SVG, 'svg');
      this.arrows.setAttribute('class', 'ptr-arrows');
      this.arrows.setAttribute('aria-hidden', 'true');
      container = el('div', { class: 'ring-box' });
      container.append(this.blocks, this.pointers, this.arrows);
    }
    if (this.kind === 'queue') {
      this.queueBox = el('div', { class: 'qbox', 'data-container': 'queue' });
      this.queueBox.append(el('p', { class: 'box-name' }), el('p', { class: 'box-end' }, '\u2191 front: blocks leave from here'),
        this.blocks, el('p', { class: 'box-end' }, '\u2193 back: blocks join here'));
      this.scratchList = el('div', { class: 'blocks' });
      this.scratchBox = el('div', { class: 'qbox scratch', 'data-container': 'scratch', hidden: '' });
      this.scratchBox.append(el('p', { class: 'box-name' }, 'the scratch queue: blocks wait here, front first, to go back'), this.scratchList);
      container = el('div', { class: 'qboxes' });
      container.append(this.queueBox, this.scratchBox);
    }
    this.section.append(el('h2', {}, `${name} store`), el('p', { class: 'container' }, store.container),
      this.note, this.cost, this.counters, container, this.arithmetic, this.marks, this.output);

    for (const counter of facts.counters) {
      const item = el('span', { class: 'counter' }, `${counter} `);
      item.append(el('span', { 'data-counter': counter }), el('span', { class: 'was' }));
      this.counters.append(item);
    }
    // Only the costs this store's steps can have, as the header lists them
    // (a header without the list: every cost).
    this.costs = store.costs ?? facts.costs;
    this.costs.forEach((cost, i) => {
      if (i > 0) this.cost.append(' \u00b7 ');
      this.cost.append(`${cost.replace(/_/g, ' ')} `, el('b', { 'data-cost': cost }), ' (so far ',
        el('b', { 'data-total': cost }), ')');
    });
    // The output spans in the pane are those of printed[shownFrom .. shownTo).
    this.shownFrom = 0;
    this.shownTo = 0;
    // Above the outputs drawn, how many came before and a press to draw
    // the batch before them.
    this.earlier = el('button', { type: 'button', class: 'earlier', hidden: '' });
    this.more = 0;  // outputs drawn beyond the last OUTPUTS_SHOWN, asked for
    this.earlier.onclick = () => {
      this.more += OUTPUTS_SHOWN;
      this.drawOutput(this.outputModel, this.outputStep);
      // With nothing earlier left, the press goes away: focus goes to the pane.
      if (this.earlier.hidden) this.output.focus({ preventScroll: true });
    };
  }

  // Step n after its first `move` moves (null: all of them, the state the
  // engine reports). The counters, sentence and costs are the step's; the
  // container shows the moves made so far.
  draw(model, n, move = null) {
    const record = n > 0 ? model.record(n, this.name) : null;
    const total = movesOf(record).length;
    const m = move === null || move >= total ? total : Math.max(0, move);
    this.moveCount = total;
    this.moveShown = m;
    // The ring's arrows are laid out again only for a step or move drawn.
    if (this.drawnAt !== `${n},${m}`) { this.drawnAt = `${n},${m}`; this.arrowsDue = true; }
    let shown = null;
    let view;
    if (m < total) {
      shown = model.stateBefore(n, this.name);
      view = after(record, m, shown.blocks.map((block) => block.id));
      shown.apply({ events: view.events });
    } else {
      view = after(record, total);
      view.queue = view.scratch = null;  // a rotation done leaves every block home
    }
    this.view = view;
    // The caption of the move shown, while the step is shown part-way.
    this.moveText = m < total && view.current ? moveWords(view.current, view.copies, (id) => {
      const block = shown.lookup(id);
      return block === undefined ? null : shown.index(block);
    }) : '';
    const state = model.stateAt(n, this.name);
    this.layoutAfter = state.layout;
    shown ??= state;
    const partial = record && { ...record, events: view.events };
    this.drawCounters(state, record);
    this.drawBlocks(shown, partial);
    this.drawMarks(shown, partial, record);
    set(this.note, 'textContent', record ? model.note(record) : 'Nothing has run yet.');
    for (const cost of this.costs) {
      set(this.cost.querySelector(`[data-cost="${cost}"]`), 'textContent', String(record?.cost?.[cost] ?? 0));
      set(this.cost.querySelector(`[data-total="${cost}"]`), 'textContent', String(state.totals[this.facts.costs.indexOf(cost)]));
    }
    this.drawOutput(model, n);
    this.markMove(shown, m > 0 ? view.current : null);
  }

  // The element of the move just made carries data-move.
  markMove(state, event) {
    const q = (selector) => this.section.querySelector(selector);
    let node = null;
    if (event) {
      const [kind, id, a] = event;
      const block = `[data-id="${id}"]`;
      if (kind === 'link') {
        const from = state.lookup(id);
        const to = state.lookup(a);
        const k = from && to ? Math.min(state.index(from), state.index(to)) : -1;
        node = q(`[data-link="${k}-${k + 1}"]`) ?? q('.gap[data-walked-here]');
      } else if (kind === 'out' || kind === 'back' || kind === 'added') node = q(block);
      else if (kind === 'discarded') node = q(`[data-ghost="${id}"]`);
      else if (kind === 'read' || kind === 'written' || kind === 'removed') node = q(`${block} [data-slot="${a}"]`) ?? q(`[data-ghost="${id}"]`);
      else if (kind === 'tally') node = q(id === 'link' ? '[data-walk-count]' : '[data-rotation-copies]');
      else if (kind === 'copied') node = q(`[data-ptr-slot="${event[3]}"]`);
      else if (kind === 'grown') node = q('[data-grown]');
      else node = q('.discarded');
    }
    if (node === this.moveNode) return;
    this.moveNode?.removeAttribute('data-move');
    node?.setAttribute('data-move', '');
    this.moveNode = node;
  }

  drawCounters(state, record) {
    const changed = record?.counters ?? {};
    this.facts.counters.forEach((name, i) => {
      const item = this.counters.children[i];
      set(item, 'className', name in changed ? 'counter changed' : 'counter');
      set(item.children[0], 'textContent', String(state.counters[name]));
      set(item.children[1], 'textContent', name in changed ? ` (was ${state.before[name]})` : '');
    });
  }

  // The blocks to draw, by number, with what the step did to their slots,
  // and the notes that go with them.
  choose(state, record) {
    const touched = new Map();  // block number -> {slot: 'changed' | 'read'}
    const touch = (id, slot, how) => {
      const block = state.lookup(id);
      if (!block) return;  // discarded later in the step
      const k = state.index(block);
      if (!touched.has(k)) touched.set(k, new Map());
      if (slot !== null && touched.get(k).get(slot) !== 'changed') touched.get(k).set(slot, how);
    };
    const fresh = new Set();
    let discarded = '';
    const ghosts = [];          // blocks the step discarded: {id, end, slots}
    const removed = new Map();  // block id -> [slot, value] of the values popped from it
    const walked = new Map();   // k -> 1 or -1: the link between blocks k and k + 1 was followed, onward or back
    let walks = 0;
    // The slot the step read or wrote, as the engine mapped it (the record's
    // at: position, row slot, block number, slot and the ring's pointer
    // slot); a pop's is not drawn.
    const at = record?.at;
    const readOrWrote = (record?.events ?? []).some(([kind]) => kind === 'read' || kind === 'written');
    const reach = at && readOrWrote ? { position: at[0], row: at[1], block: at[2], slot: at[3], pointer: at[4] } : null;
    let lastTo = null;
    let direction = 1;
    const numberOf = (id) => { const block = state.lookup(id); return block ? state.index(block) : null; };
    for (const event of record?.events ?? []) {
      const [kind, id] = event;
      if (kind === 'written' || kind === 'removed') touch(id, event[2], 'changed');
      else if (kind === 'read') touch(id, event[2], 'read');
      else if (kind === 'added') { touch(id, null); fresh.add(id); }
      else if (kind === 'discarded') ghosts.push({ id, end: event[2] });
      else if (kind === 'all_discarded') discarded = `(every block discarded: ${event[1]})`;
      if (kind === 'removed') {
        if (!removed.has(id)) removed.set(id, []);
        removed.get(id).push([event[2], event[3]]);
      } else if (kind === 'link') {
        walks += 1;
        const a = numberOf(event[1]);
        const b = numberOf(event[2]);
        if (a !== null && b !== null) {
          direction = b > a ? 1 : -1;
          walked.set(Math.min(a, b), direction);
          lastTo = b;
        }
      } else if (kind === 'tally' && event[1] === 'link') {
        // The links only counted continue the walk the listed ones began.
        walks += event[2];
        for (let i = 0; i < event[2] && lastTo !== null; i++) {
          const next = lastTo + direction;
          walked.set(Math.min(lastTo, next), direction);
          lastTo = next;
        }
      }
    }
    const numbers = this.pick(state.blocks.length, touched);
    return { numbers, touched, fresh, discarded, ghosts, removed, walked, walks, reach };
  }

  // The places to draw of a row of `length` blocks: all of a short row; of
  // a longer one its ends and the places in `touched`, as the terminal draws.
  pick(length, touched) {
    if (length <= this.facts.shown_whole_up_to) return [...Array(length).keys()];
    const chosen = new Set();
    for (let k = 0; k < this.facts.end_blocks_shown && k < length; k++) chosen.add(k).add(length - 1 - k);
    for (const k of touched.keys()) if (k < length) chosen.add(k);
    return [...chosen].sort((x, y) => x - y);
  }

  // The items of a row drawn: its blocks (numbers[i] is the block at place
  // places[i]), the links between neighbours (the list's) and the places
  // left out, counted.
  rowItems(places, numberAt, gapWords, links) {
    const items = [];
    let next = 0;
    for (const p of places) {
      if (p > next) items.push({ kind: 'text', cls: 'gap', text: gapWords(next, p) });
      else if (p > 0 && links) items.push({ kind: 'link', k: p - 1 });
      items.push({ kind: 'block', k: numberAt(p) });
      next = p + 1;
    }
    return items;
  }

  drawBlocks(state, record) {
    const chosen = this.choose(state, record);
    this.chosen = chosen;
    const { numbers, touched, discarded, ghosts, removed, walked } = chosen;
    const size = this.facts.block_size;
    const { queue, scratch } = this.view;
    const items = [];
    // A discarded block stays for its step as a ghost, at the end it left.
    const ghost = (g) => ({ kind: 'ghost', ...g, values: removed.get(g.id) ?? [] });
    for (const g of ghosts) if (g.end === 'first') items.push(ghost(g));
    if (queue) {
      // Mid-rotation: the queue and the scratch queue, each in its order.
      const numberOf = (id) => { const block = state.lookup(id); return block ? state.index(block) : -1; };
      const reached = new Set([...touched.keys()]);
      const current = this.view.current;
      if (current && (current[0] === 'out' || current[0] === 'back')) reached.add(numberOf(current[1]));
      const row = (ids) => {
        const near = new Map();
        ids.forEach((id, p) => { if (reached.has(numberOf(id))) near.set(p, null); });
        return this.rowItems(this.pick(ids.length, near), (p) => numberOf(ids[p]),
          (from, to) => `\u2026 ${plural(to - from, 'block', 'blocks')} \u2026`, false).filter((item) => item.k !== -1);
      };
      items.push(...row(queue));
      if (queue.length === 0) items.push({ kind: 'text', cls: 'no-blocks', text: 'empty: every block is in the scratch queue' });
      this.scratchItems = row(scratch);
      if (scratch.length === 0) this.scratchItems.push({ kind: 'text', cls: 'no-blocks', text: 'empty' });
    } else {
      this.scratchItems = null;
      // The blocks left out are called full only when their used slots say so.
      const shownUsed = numbers.reduce((sum, k) => sum + state.blocks[k].used, 0);
      const full = state.used - shownUsed === (state.blocks.length - numbers.length) * size ? 'full ' : '';
      if (numbers.length === 0) items.push({ kind: 'text', cls: 'no-blocks', text: 'no blocks' });
      const gapWords = (from, to) => {
        const gap = to - from;
        // The links of the blocks left out, and those followed so far.
        let lit = 0;
        for (const k of walked.keys()) if (k >= from - 1 && k < to) lit += 1;
        const walks = lit > 0 ? ` \u00b7 ${plural(lit, 'link', 'links')} walked` : '';
        return `\u2026 ${count(gap)} ${full}block${gap === 1 ? '' : 's'}${walks} \u2026`;
      };
      items.push(...this.rowItems(numbers, (k) => k, gapWords, this.kind === 'list'));
    }
    for (const g of ghosts) if (g.end !== 'first') items.push(ghost(g));
    if (discarded) items.push({ kind: 'text', cls: 'discarded', text: discarded });
    this.drawn = new Set();
    this.fill(this.blocks, items, state, queue ? 'queue' : '');
    if (this.kind === 'queue') {
      this.scratchBox.hidden = this.scratchItems === null;
      this.fill(this.scratchList, this.scratchItems ?? [], state, 'scratch');
      set(this.queueBox.querySelector('.box-name'), 'textContent', this.scratchItems ? 'the queue, mid-rotation' : 'the queue');
    }
    for (const key of this.keyed.keys()) if (!this.drawn.has(key)) this.keyed.delete(key);
  }

  // The elements of `items` in `box`, in order. A block (or ghost, or the
  // list's link after a block) keeps its element from step to step, found
  // by its block's id, so that a block renumbered, rotated or moved to the
  // scratch queue is one element moved, not every element after it
  // rewritten; the other items take the box's elements of their kind in turn.
  place(box, items, state) {
    const spare = new Map();
    for (const child of box.children) {
      if (child.dataset.key !== undefined) continue;
      if (!spare.has(child.dataset.kind)) spare.set(child.dataset.kind, []);
      spare.get(child.dataset.kind).push(child);
    }
    const nodes = items.map((item) => {
      // A link is the one after the block before it, so that a block
      // added or taken away moves no other link.
      if (item.kind === 'block' || item.kind === 'ghost' || item.kind === 'link') {
        const key = `${item.kind} ${item.kind === 'ghost' ? item.id : state.blocks[item.k].id}`;
        let node = this.keyed.get(key);
        if (!node) {
          node = this.element(item.kind);
          node.dataset.key = key;
          this.keyed.set(key, node);
        }
        this.drawn.add(key);
        return node;
      }
      return spare.get(item.kind)?.shift() ?? this.element(item.kind);
    });
    arrange(box, nodes);
    return nodes;
  }

  // Lays out `items` in `box`, changing only what differs. `where` is the
  // container a block is drawn in during a rotation ('queue' or 'scratch').
  fill(box, items, state, where) {
    const { touched, fresh, walked, reach } = this.chosen;
    const size = this.facts.block_size;
    const last = state.blocks.length - 1;
    const nodes = this.place(box, items, state);
    items.forEach((item, i) => {
      const node = nodes[i];
      if (item.kind === 'text') {
        set(node, 'className', item.cls);
        set(node, 'textContent', item.text);
        node.toggleAttribute('data-walked-here', / walked /.test(item.text));
        return;
      }
      if (item.kind === 'link') {
        node.dataset.link = `${item.k}-${item.k + 1}`;
        const lit = walked.get(item.k);
        node.toggleAttribute('data-walked', lit !== undefined);
        node.classList.toggle('walked', lit !== undefined);
        node.classList.toggle('onward', lit === 1);
        node.classList.toggle('backward', lit === -1);
        set(node.firstChild.lastChild, 'textContent', `block ${item.k} \u21c4 block ${item.k + 1}${lit === 1 ? ': walked to the next' : lit === -1 ? ': walked to the previous' : ''}`);
        return;
      }
      if (item.kind === 'ghost') {
        node.dataset.ghost = String(item.id);
        const [label, numbersRow, slots] = node.children;
        set(label, 'textContent', `block discarded at the ${item.end === 'first' ? 'front' : 'back'} (id ${item.id})`);
        const values = new Map(item.values);
        for (let slot = 0; slot < size; slot++) {
          const value = values.get(slot);
          set(slots.children[slot], 'textContent', value === undefined ? '\u00b7' : String(value));
          set(slots.children[slot], 'className', value === undefined ? 'slot free' : 'slot gone');
        }
        return;
      }
      const { k } = item;
      const block = state.blocks[k];
      const isNew = fresh.has(block.id);
      set(node, 'className', isNew ? 'block new' : 'block');
      node.dataset.block = String(k);
      node.dataset.id = String(block.id);
      node.toggleAttribute('data-in-scratch', where === 'scratch');
      const [label, slotNumbers, slots, markers] = node.children;
      // The block and slot the arithmetic names are marked as it marks them.
      const aimed = reach !== null && reach.block === k ? reach.slot : -1;
      set(label, 'className', aimed >= 0 ? 'label aimed' : 'label');
      this.drawSlotNumbers(slotNumbers, aimed);
      let end = '';
      if (this.kind === 'queue' && !where) end = k === 0 && k === last ? ' \u00b7 front and back' : k === 0 ? ' \u00b7 front' : k === last ? ' \u00b7 back' : '';
      // In the queue a block keeps its identity as it goes round.
      const id = this.kind === 'queue' ? ` \u00b7 id ${block.id}` : '';
      set(label, 'textContent', `block ${k}${id}${isNew ? ' (new)' : ''}${end}`);
      const how = touched.get(k);
      for (let slot = 0; slot < size; slot++) {
        const value = block.slots[slot];
        const mark = how?.get(slot);
        const cell = slots.children[slot];
        const text = value === null ? '\u00b7' : String(value);
        set(cell, 'className', `slot${value === null ? ' free' : ''}${mark ? ' ' + mark : ''}${text.length > 5 ? ' long' : ''}`);
        set(cell, 'textContent', text);
        // Reached: the slot the step read or wrote (its "read" or "written" event).
        const reached = mark === 'read' || (mark === 'changed' && value !== null);
        cell.toggleAttribute('data-reached', reached);  // forced: no change when already so
      }
      this.drawMarkers(markers, k === 0 ? state.counters.head_pos : -1, k === last ? state.counters.tail_pos : -1);
    });
  }

  // A block's slot numbers: one text, the numbers a tab apart, its tab
  // stops a slot's width apart (see the style sheet), so that a block is ten
  // elements fewer to build and lay out when it is added or moved; the slot
  // the arithmetic names, if in this block, in an element of its own.
  drawSlotNumbers(row, aimed) {
    if (row.drawnAimed === aimed) return;
    row.drawnAimed = aimed;
    const numbers = [...Array(this.facts.block_size).keys()];
    if (aimed < 0) { row.textContent = numbers.join('\t'); return; }
    const before = numbers.slice(0, aimed).map((k) => `${k}\t`).join('');
    const after = numbers.slice(aimed + 1).map((k) => `\t${k}`).join('');
    row.replaceChildren(before, el('span', { class: 'aimed' }, String(aimed)), after);
  }

  // A block's head and tail marks, each under its slot: only the marks
  // there are, one element each, placed in the slot's column.
  drawMarkers(row, head, tail) {
    const marks = [];
    if (head >= 0) marks.push([head, '\u25b2head']);
    if (tail >= 0 && tail === head) marks[0][1] += ' \u25b2tail';
    else if (tail >= 0) marks.push([tail, '\u25b2tail']);
    while (row.childElementCount > marks.length) row.lastChild.remove();
    while (row.childElementCount < marks.length) row.append(el('span', { class: 'marker' }));
    marks.forEach(([slot, words], i) => {
      const mark = row.children[i];
      set(mark.style, 'gridColumnStart', String(slot + 1));
      set(mark, 'textContent', words);
    });
  }

  // What a step did beyond its slots, in words and small pictures: the
  // links the list walked, the queue's rotation, the values popped, the
  // renumbering, the ring's pointer array.
  drawMarks(state, record, whole) {
    const { walks } = this.chosen;
    const events = record?.events ?? [];
    const mid = this.moveShown < this.moveCount;
    if (this.kind === 'list') {
      this.walk.hidden = false;
      set(this.walkCount, 'textContent', String(walks));
      set(this.walkOf, 'textContent', mid ? ` so far, of ${count(whole?.cost?.blocks_walked ?? 0)}` : '');
    }
    const copies = this.kind === 'queue' ? this.drawRotation(state, whole?.events ?? []) : 0;
    // The values popped, each in its own element.
    const popped = events.filter(([kind]) => kind === 'removed');
    this.removed.hidden = popped.length === 0;
    if (popped.length > 0 || this.removed.childElementCount > 0) {
      this.removed.replaceChildren();
      if (popped.length > 0) {
        this.removed.append(popped.length === 1 ? 'popped: ' : `popped ${count(popped.length)}: `);
        popped.slice(0, 12).forEach(([, id, slot, value], i) => {
          if (i > 0) this.removed.append(', ');
          this.removed.append(el('b', { class: 'leaving', 'data-removed': '' }, String(value)), ` (slot ${slot} of block id ${id})`);
        });
        if (popped.length > 12) this.removed.append(` and ${count(popped.length - 12)} more`);
      }
    }
    const shift = events.find(([kind]) => kind === 'renumbered');
    this.renumbered.hidden = !shift;
    set(this.renumbered, 'textContent', shift
      ? `blocks renumbered: a block ${shift[1] > 0 ? 'came' : 'left'} at the front, so every other block's number moved by ${shift[1] > 0 ? '+' : ''}${shift[1]} (${shift[1] > 0 ? `the old block 0 is now block ${shift[1]}` : `the old block ${-shift[1]} is now block 0`})`
      : '');
    if (this.kind === 'ring') this.drawRing(state, events, whole?.events ?? []);
    this.drawArithmetic(state, copies);
  }

  // How the step found the slot it read or wrote, told with the engine's
  // numbers from the record's at (position, row slot, block, slot, the
  // ring's pointer slot), head_pos as the step left it; then how this
  // store reached that block.
  drawArithmetic(state, copies) {
    const { reach, walks } = this.chosen;
    const node = this.arithmetic;
    set(node, 'hidden', reach === null);
    if (reach === null) return;
    const { position: p, row: r, block: k, slot, pointer } = reach;
    const size = this.facts.block_size;
    const head = state.counters.head_pos;
    const last = state.blocks.length - 1;
    let how;
    if (this.kind === 'list') {
      how = walks > 0 ? `the list walks ${plural(walks, 'link', 'links')} to reach block ${k} (each lit \u2193 above)`
        : k === 0 ? 'block 0 is the first block: reached directly, no link walked'
          : `block ${k} is the last block: reached directly, no link walked`;
    } else if (this.kind === 'queue') {
      how = copies > 0 ? `the queue rotates blocks through a scratch queue and back this step: ${plural(copies, 'block copy', 'block copies')} (below)`
        : `block ${k} is the queue's ${k === 0 ? 'front' : 'back'}: reached directly, no copy`;
    } else if (this.kind === 'ring') {
      const { capacity = 0 } = state.layout;
      how = `the ring finds block ${k}'s pointer at slot (start + ${k}) mod ${count(capacity)} = ${pointer ?? 0} of its pointer array (outlined below): one index`;
    } else {
      how = k === last ? `block ${k} is the last block` : `block ${k}`;
    }
    if (node.childElementCount === 0) {
      const part = (cls) => el('span', { class: cls });
      node.append(part('arith-part'), ' \u2192 ', part('arith-part'), ' \u2192 ', part('arith-part aimed'), ', ',
        part('arith-part aimed'), part('arith-how'));
    }
    const [position, row, block, inBlock, reached] = node.children;
    set(position, 'textContent', `position ${count(p)}`);
    set(row, 'textContent', `row slot ${count(p)} + head_pos ${head} = ${count(r)}`);
    set(block, 'textContent', `block ${count(r)} / ${size} = ${k}`);
    set(inBlock, 'textContent', `slot ${count(r)} % ${size} = ${slot}`);
    set(reached, 'textContent', `; ${how}`);
  }

  // The queue's rotation: the blocks that left its front for the scratch
  // queue, and those that came back, from the "out" and "back" events; a
  // long rotation lists only its first moves and tallies the rest, which
  // are counted in the row they belong to. Each row's data-moves is the
  // moves it stands for, so that the rows add up to the step's copies.
  drawRotation(state, events) {
    const out = [];
    const back = [];
    const tallied = { out: 0, back: 0 };
    for (const event of events) {
      if (event[0] === 'out') out.push(event[1]);
      else if (event[0] === 'back') back.push(event[1]);
      else if (event[0] === 'tally' && event[1] in tallied) tallied[event[1]] += event[2];
    }
    const copies = out.length + back.length + tallied.out + tallied.back;
    this.rotation.hidden = false;
    const key = `${out.join(',')}|${back.join(',')}|${tallied.out}|${tallied.back}`;
    if (key === this.rotationKey) { if (copies > 0) this.drawSoFar(copies); return copies; }
    this.rotationKey = key;
    const label = (id) => { const block = state.lookup(id); return block ? `block ${state.index(block)}` : `id ${id}`; };
    const chips = (ids, more) => {
      const moves = ids.length + more;
      const row = el('span', { class: 'chips', 'data-moves': String(moves) });
      ids.slice(0, 16).forEach((id) => row.append(el('span', { class: 'chip' }, label(id))));
      const rest = moves - Math.min(ids.length, 16);
      if (rest > 0) {
        row.append(el('span', { class: 'chip more', title: `${plural(rest, 'more block', 'more blocks')} moved, counted rather than named` },
          `+${count(rest)} more`));
      }
      return row;
    };
    const copiesNode = el('b', { 'data-rotation-copies': '' }, String(copies));
    if (copies === 0) {
      this.rotation.replaceChildren('no rotation this step: ', copiesNode, ' block copies');
      return 0;
    }
    this.soFar = el('span', { class: 'so-far', 'data-copies-so-far': '' });
    this.rotation.replaceChildren(
      el('span', { class: 'rotation-step' }, 'front \u2192 scratch queue: '), chips(out, tallied.out),
      el('span', { class: 'rotation-step' }, 'scratch queue \u2192 back: '), chips(back, tallied.back),
      el('span', {}, 'block copies: '), copiesNode, this.soFar);
    this.drawSoFar(copies);
    return copies;
  }

  // The copies made by the moves shown, of the step's.
  drawSoFar(copies) {
    const made = this.moveShown < this.moveCount ? this.view.copies : copies;
    set(this.soFar, 'textContent', ` (copies so far: ${count(made)} of ${count(copies)})`);
  }

  // The ring's pointer array: its slots in order, start and end marked,
  // used and free slots told apart, each used slot naming its block. Each
  // block's pointer slot is the trace's (state.blocks[k].pointer): the page
  // only lays the slots out.
  // Mid-growth (the moves shown reach its `grown` but not all its copies),
  // the new array holds the pointers copied so far and the blocks added
  // since, and the old array every pointer, those copied marked.
  drawRing(state, events, whole) {
    this.ring.hidden = false;
    const grown = events.find(([kind]) => kind === 'grown');
    const copies = whole.filter(([kind]) => kind === 'copied');
    const made = grown ? this.view.copied.length : 0;
    const growing = grown && made < copies.length;
    // Past the growth the array is the new one, of the layout the step left.
    const { capacity = 0, start = 0 } = grown ? this.layoutAfter : state.layout;
    const blocks = state.blocks;
    const reached = this.chosen.reach ? this.chosen.reach.block : -1;  // the block the step reached
    const key = `${capacity},${start},${blocks.length},${grown ? grown.join() : ''},${reached},${made}`;
    if (key === this.ringKey) return;
    this.ringKey = key;
    const waiting = new Set(copies.slice(made).map(([, id]) => id));  // pointers not copied yet
    const blockAt = new Int32Array(capacity).fill(-1);  // pointer slot -> block number
    blocks.forEach((block, k) => { if (!waiting.has(block.id) && block.pointer !== null && block.pointer < capacity) blockAt[block.pointer] = k; });
    const endBlock = blocks.length > 0 && !waiting.has(blocks[blocks.length - 1].id) ? blocks[blocks.length - 1] : null;
    const end = endBlock ? endBlock.pointer : -1;
    // Up to 64 pointer slots drawn; a larger array, its first and last
    // slots and those around its start, its end and the pointer the step
    // used.
    const drawn = [];
    if (capacity <= 64) for (let i = 0; i < capacity; i++) drawn.push(i);
    else {
      const near = new Set([0, capacity - 1]);
      const used = reached >= 0 ? blocks[reached].pointer : -1;
      for (const slot of [start, end, used]) {
        if (slot < 0) continue;
        for (let i = Math.max(0, slot - 3); i <= Math.min(capacity - 1, slot + 4); i++) near.add(i);
      }
      drawn.push(...[...near].sort((x, y) => x - y));
    }
    // The array's cells keep their elements, found by slot, so that a step
    // rewrites only the cells it changed.
    const row = this.pointerRow;
    set(row.dataset, 'pointerArray', String(capacity));
    const nodes = [];
    const gaps = [...row.children].filter((child) => child.classList.contains('ptr-gap'));
    const kept = new Map();
    let previous = -1;
    for (const slot of drawn) {
      if (slot > previous + 1) {
        const gap = gaps.shift() ?? el('span', { class: 'ptr-gap' });
        set(gap, 'textContent', `\u2026 ${count(slot - previous - 1)} \u2026`);
        nodes.push(gap);
      }
      previous = slot;
      const cell = this.pointerCells.get(slot) ?? el('span', { 'data-ptr-slot': String(slot) });
      if (cell.childElementCount === 0) cell.append(el('span', { class: 'ptr-index' }, String(slot)), el('span', { class: 'ptr-target' }), el('span', { class: 'ptr-end' }));
      kept.set(slot, cell);
      nodes.push(cell);
      const k = blockAt[slot];
      // Mid-growth the new array has no start until its pointers are in.
      const isStart = slot === start && blocks.length > 0 && !growing;
      const ends = [isStart ? 'start' : '', slot === end ? 'end' : ''].filter(Boolean).join('/');
      set(cell, 'className', k >= 0 ? 'ptr used' : 'ptr free');
      if (k >= 0) set(cell.dataset, 'target', String(k)); else delete cell.dataset.target;
      cell.toggleAttribute('data-reached-pointer', k >= 0 && k === reached);
      cell.toggleAttribute('data-start', isStart);
      cell.toggleAttribute('data-end', slot === end);
      set(cell.children[1], 'textContent', k >= 0 ? `\u2192${k}` : '\u00b7');
      set(cell.children[2], 'textContent', ends);
      set(cell, 'title', k >= 0 ? `pointer slot ${slot}: block ${k}` : `pointer slot ${slot}: free`);
    }
    this.pointerCells = kept;
    arrange(row, nodes);
    const line = growing ? `the new pointer array: ${plural(capacity, 'slot', 'slots')}, ${count(made)} of ${plural(copies.length, 'pointer', 'pointers')} copied into it so far`
      : `pointer array: ${plural(capacity, 'slot', 'slots')}, start ${start}, ${count(blocks.length)} used (slot of block k = (start + k) mod ${count(capacity)})`;
    set(this.ringLine, 'textContent', line);
    const parts = [this.ringLine];
    if (grown) {
      const [, from, to, copied] = grown;
      // The old array as the growth's copies read it: each of its slots
      // with the block whose pointer it held, copied in block order.
      const old = el('div', { class: 'ptrs old' });
      const heldBy = new Map(copies.map(([, id, fromSlot], i) => [fromSlot, [id, i < made]]));
      for (let i = 0; i < Math.min(from, 64); i++) {
        const [id, done] = heldBy.get(i) ?? [];
        const block = id === undefined ? undefined : state.lookup(id);
        const k = block === undefined ? -1 : state.index(block);
        const cell = el('span', { class: `ptr used${done ? ' copied' : ''}`, 'data-old-slot': String(i) });
        if (id !== undefined) cell.dataset.pointsTo = String(id);
        cell.append(el('span', { class: 'ptr-index' }, String(i)), el('span', { class: 'ptr-target' }, k >= 0 ? `\u2192${k}` : '\u00b7'));
        cell.title = `old pointer slot ${i}: block ${k}${done ? ', copied' : growing ? ', not copied yet' : ''}`;
        old.append(cell);
      }
      // From no array at all: the first array is made, which is no growth.
      parts.push(el('p', { class: 'grown', 'data-grown': '' }, from === 0
        ? `the first block's pointer goes in a new pointer array of ${plural(to, 'slot', 'slots')}: made, not grown, so no pointer is copied`
        : `the array was full: ${plural(from, 'slot', 'slots')} \u2192 ${plural(to, 'slot', 'slots')}, ${plural(copied, 'pointer', 'pointers')} copied in block order; no block moved${growing ? ` (copied so far: ${count(made)} of ${count(copied)})` : ''}`));
      if (from > 0) parts.push(el('span', { class: 'ptr-old-label' }, 'the old array:'), old);
    }
    arrange(this.ring, parts);
  }

  element(kind) {
    if (kind === 'block') return this.blockElement();
    const node = kind === 'link' ? this.linkElement()
      : kind === 'ghost' ? this.blockElement('ghost') : el('span');
    node.dataset.kind = kind;
    return node;
  }

  // The list's two links between neighbours, drawn as arrows: down to the
  // next block, up to the previous one.
  linkElement() {
    const node = el('span', { class: 'link', 'aria-hidden': 'true' });
    node.innerHTML = '<svg viewBox="0 0 64 22" width="64" height="22"><path class="next" d="M20 1V20M15 14l5 6 5-6"/>' +
      '<path class="prev" d="M44 21V2M39 8l5-6 5 6"/><title></title></svg>';
    return node;
  }

  // A block: its label, its slots' numbers, its slots and the head and
  // tail marks under them. A ghost has no marks.
  blockElement(kind = 'block') {
    const block = el('div', { class: kind });
    block.dataset.kind = kind;
    const numbers = el('div', { class: 'slot-numbers', 'aria-hidden': 'true' });
    const slots = el('div', { class: 'slots' });
    const markers = el('div', { class: 'markers', 'aria-hidden': 'true' });
    for (let slot = 0; slot < this.facts.block_size; slot++) {
      slots.append(el('span', kind === 'block' ? { class: 'slot', 'data-slot': String(slot) } : { class: 'slot' }));
    }
    this.drawSlotNumbers(numbers, -1);
    block.append(el('span', { class: 'label' }), numbers, slots);
    if (kind === 'block') block.append(markers);
    return block;
  }

  // The outputs of the last OUTPUTS_SHOWN (and the `more` asked for)
  // printing steps up to n, step n's marked. Moving by one step adds or
  // removes a span at either end; a jump redraws the pane.
  drawOutput(model, n) {
    this.outputModel = model;
    this.outputStep = n;
    const trace = model.stores.get(this.name);
    const to = trace.printedBy(n);
    const from = Math.max(0, to - OUTPUTS_SHOWN - this.more);
    const span = (i) => {
      const step = trace.printed[i];
      const node = el('span', { 'data-op': String(step) }, model.record(step, this.name).output);
      return node;
    };
    const out = this.output;
    const same = from === this.shownFrom && to === this.shownTo;  // an empty pane still empty: nothing to redraw
    if (out.childElementCount === 0 || (!same && (from >= this.shownTo || to <= this.shownFrom))) {
      out.replaceChildren(this.earlier);
      for (let i = from; i < to; i++) out.append(span(i));
    } else {
      for (; this.shownFrom < from; this.shownFrom++) this.earlier.nextSibling.remove();
      for (; this.shownFrom > from;) this.earlier.after(span(--this.shownFrom));
      for (; this.shownTo > to; this.shownTo--) out.lastChild.remove();
      for (; this.shownTo < to; this.shownTo++) out.append(span(this.shownTo));
    }
    this.shownFrom = from;
    this.shownTo = to;
    out.classList.toggle('empty', to === 0);
    set(this.earlier, 'hidden', from === 0);
    set(this.earlier, 'textContent', from > 0
      ? `${plural(from, 'earlier output', 'earlier outputs')} not shown: show ${count(Math.min(from, OUTPUTS_SHOWN))} more` : '');
    out.querySelector('.current')?.classList.remove('current');
    const lastShown = to > from ? out.lastChild : null;
    this.current = lastShown && trace.printed[to - 1] === n ? lastShown : null;
    this.current?.classList.add('current');
  }

  // The ring's arrows, from each used pointer slot drawn to its block when
  // that is drawn too, read from the laid-out page once a frame; none when
  // the array is under the blocks (a narrow panel): each slot names its block.
  // `relaid`: the page's layout changed (a resize, a tab chosen). Reading
  // the layout costs a layout: it is read only when something moved.
  drawArrows(relaid = false) {
    if (!this.arrows || !(this.arrowsDue || relaid)) return;
    const box = this.arrows.parentElement.getBoundingClientRect();
    const paths = [];
    if (box.width === 0) return;  // not shown (another store's tab): due still
    this.arrowsDue = false;
    const blocks = new Map([...this.blocks.querySelectorAll('[data-block]')].map((b) => [b.dataset.block, b.getBoundingClientRect()]));
    for (const cell of this.pointers.querySelectorAll('.ptr.used')) {
      const to = blocks.get(cell.dataset.target);
      if (!to) continue;
      const from = cell.getBoundingClientRect();
      if (from.left < to.right) { paths.length = 0; break; }
      const [x1, y1] = [from.left - box.left, from.top + from.height / 2 - box.top];
      const [x2, y2] = [to.right - box.left + 3, to.top + to.height / 2 - box.top];
      paths.push(`M${x1.toFixed(1)} ${y1.toFixed(1)}C${(x1 - 18).toFixed(1)} ${y1.toFixed(1)} ${(x2 + 18).toFixed(1)} ${y2.toFixed(1)} ${x2.toFixed(1)} ${y2.toFixed(1)}`);
    }
    const key = paths.join('');
    if (key === this.arrowsKey) return;
    this.arrowsKey = key;
    this.arrows.innerHTML = '<defs><marker id="ptr-head" viewBox="0 0 8 8" refX="7" refY="4" markerWidth="7" markerHeight="7" orient="auto">' +
      '<path d="M0 0L8 4L0 8z"/></marker></defs>' + paths.map((d) => `<path d="${d}" marker-end="url(#ptr-head)"/>`).join('');
  }

  // Keeps the latest output in view; called once a frame, as reading layout
  // while drawing would force it on every step.
  scrollOutput() {
    const out = this.output;
    out.scrollTop = this.current ? this.current.offsetTop - out.offsetTop - 8 : out.scrollHeight;
  }
}
