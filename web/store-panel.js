// A store panel: one store's counters, blocks, sentence, costs and output
// at the step shown, drawn from the trace model. A step re-lays out only what
// it changed (see set), and draws a bounded number of blocks and outputs, so
// that drawing a step costs the same at any length of deque or trace.

// Blocks drawn: every block of a deque of up to SHOWN_WHOLE blocks; of a
// longer one, the first and last ENDS_SHOWN and any block the step reached.
const SHOWN_WHOLE = 12;
const ENDS_SHOWN = 3;
// Outputs kept in the pane: those of the last OUTPUTS_SHOWN steps that
// printed, up to the step shown.
const OUTPUTS_SHOWN = 200;

// Assigns only what differs, so that the browser re-lays out only that.
const set = (node, property, value) => { if (node[property] !== value) node[property] = value; };

function el(tag, attrs = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
  if (text !== '') node.textContent = text;
  return node;
}

const plural = (n, one, many) => `${count(n)} ${n === 1 ? one : many}`;
// 12 345 with a thin space, as the page writes every large number
// (toLocaleString does the same at many times the cost).
function count(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u2009'); }

class StorePanel {
  // `store`: the header's {name, container}.
  constructor(facts, store) {
    this.facts = facts;
    this.name = store.name;
    const { name } = store;
    this.section = el('section', { class: 'store', 'data-store': name, 'aria-label': `${name} store` });
    this.counters = el('div', { class: 'counters' });
    this.blocks = el('div', { class: 'blocks' });
    this.note = el('p', { class: 'note' });
    this.cost = el('p', { class: 'cost' });
    // Focusable, so that a long output can be scrolled from the keyboard.
    this.output = el('pre', { class: 'output', tabindex: '0', role: 'region', 'aria-label': `${name} store output so far` });
    this.section.append(el('h2', {}, `${name} store`), el('p', { class: 'container' }, store.container),
      this.counters, this.blocks, this.note, this.cost, this.output);

    for (const counter of facts.counters) {
      const item = el('span', { class: 'counter' }, `${counter} `);
      item.append(el('span', { 'data-counter': counter }), el('span', { class: 'was' }));
      this.counters.append(item);
    }
    facts.costs.forEach((cost, i) => {
      if (i > 0) this.cost.append(' \u00b7 ');
      this.cost.append(`${cost.replace(/_/g, ' ')} `, el('b', { 'data-cost': cost }), ' (so far ',
        el('b', { 'data-total': cost }), ')');
    });
    // The output spans in the pane are those of printed[shownFrom .. shownTo).
    this.shownFrom = 0;
    this.shownTo = 0;
    this.earlier = el('span', { class: 'earlier' });
  }

  draw(model, n) {
    const state = model.stateAt(n, this.name);
    const record = n > 0 ? model.record(n, this.name) : null;
    this.drawCounters(state, record);
    this.drawBlocks(state, record);
    set(this.note, 'textContent', record ? model.note(record) : 'Nothing has run yet.');
    this.facts.costs.forEach((cost, i) => {
      set(this.cost.querySelector(`[data-cost="${cost}"]`), 'textContent', String(record?.cost?.[cost] ?? 0));
      set(this.cost.querySelector(`[data-total="${cost}"]`), 'textContent', String(state.totals[i]));
    });
    this.drawOutput(model, n);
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
    for (const event of record?.events ?? []) {
      const [kind, id] = event;
      if (kind === 'written' || kind === 'removed') touch(id, event[2], 'changed');
      else if (kind === 'read') touch(id, event[2], 'read');
      else if (kind === 'added') { touch(id, null); fresh.add(id); }
      else if (kind === 'discarded') discarded = `(the ${event[2]} block discarded)`;
      else if (kind === 'all_discarded') discarded = '(every block discarded)';
    }
    const total = state.blocks.length;
    let numbers;
    if (total <= SHOWN_WHOLE) {
      numbers = [...Array(total).keys()];
    } else {
      const chosen = new Set();
      for (let k = 0; k < ENDS_SHOWN; k++) chosen.add(k).add(total - 1 - k);
      for (const k of touched.keys()) chosen.add(k);
      numbers = [...chosen].sort((a, b) => a - b);
    }
    return { numbers, touched, fresh, discarded };
  }

  drawBlocks(state, record) {
    const { numbers, touched, fresh, discarded } = this.choose(state, record);
    const size = this.facts.block_size;
    // The blocks left out are called full only when their used slots say so.
    const shownUsed = numbers.reduce((sum, k) => sum + state.blocks[k].used, 0);
    const left = state.blocks.length - numbers.length;
    const full = state.used - shownUsed === left * size ? 'full ' : '';
    const items = [];
    if (numbers.length === 0) items.push({ cls: 'no-blocks', text: 'no blocks' });
    let next = 0;
    for (const k of numbers) {
      if (k > next) {
        const gap = k - next;
        items.push({ cls: 'gap', text: `\u2026 ${count(gap)} ${full}block${gap === 1 ? '' : 's'} \u2026` });
      }
      items.push({ k });
      next = k + 1;
    }
    if (discarded) items.push({ cls: 'discarded', text: discarded });

    const last = state.blocks.length - 1;
    items.forEach((item, i) => {
      let node = this.blocks.children[i];
      const isBlock = item.k !== undefined;
      if (!node || node.classList.contains('block') !== isBlock) {
        const made = isBlock ? this.blockElement() : el('span');
        if (node) node.replaceWith(made); else this.blocks.append(made);
        node = made;
      }
      if (!isBlock) {
        set(node, 'className', item.cls);
        set(node, 'textContent', item.text);
        return;
      }
      const { k } = item;
      const block = state.blocks[k];
      const isNew = fresh.has(block.id);
      set(node, 'className', isNew ? 'block new' : 'block');
      node.dataset.block = String(k);
      node.dataset.id = String(block.id);
      const [label, slots, markers] = node.children;
      set(label, 'textContent', `block ${k}${isNew ? ' (new)' : ''}`);
      const how = touched.get(k);
      for (let slot = 0; slot < size; slot++) {
        const value = block.slots[slot];
        const mark = how?.get(slot);
        set(slots.children[slot], 'className', `slot${value === null ? ' free' : ''}${mark ? ' ' + mark : ''}`);
        set(slots.children[slot], 'textContent', value === null ? '\u00b7' : String(value));
        const marks = [];
        if (k === 0 && slot === state.counters.head_pos) marks.push('\u25b2head');
        if (k === last && slot === state.counters.tail_pos) marks.push('\u25b2tail');
        set(markers.children[slot], 'textContent', marks.join(' '));
      }
    });
    while (this.blocks.children.length > items.length) this.blocks.lastChild.remove();
  }

  blockElement() {
    const block = el('div', { class: 'block' });
    const slots = el('div', { class: 'slots' });
    const markers = el('div', { class: 'markers', 'aria-hidden': 'true' });
    for (let slot = 0; slot < this.facts.block_size; slot++) {
      slots.append(el('span', { class: 'slot', 'data-slot': String(slot) }));
      markers.append(el('span', { class: 'marker' }));
    }
    block.append(el('span', { class: 'label' }), slots, markers);
    return block;
  }

  // The outputs of the last OUTPUTS_SHOWN printing steps up to n, step n's
  // marked. Moving by one step adds or removes a span at either end; a jump
  // redraws the pane.
  drawOutput(model, n) {
    const trace = model.stores.get(this.name);
    const to = trace.printedBy(n);
    const from = Math.max(0, to - OUTPUTS_SHOWN);
    const span = (i) => {
      const step = trace.printed[i];
      const node = el('span', { 'data-op': String(step) }, model.record(step, this.name).output);
      return node;
    };
    const out = this.output;
    if (from >= this.shownTo || to <= this.shownFrom || out.childElementCount === 0) {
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
    set(this.earlier, 'textContent', from > 0 ? `(${plural(from, 'earlier output', 'earlier outputs')} not shown)\n` : '');
    out.querySelector('.current')?.classList.remove('current');
    const lastShown = to > from ? out.lastChild : null;
    this.current = lastShown && trace.printed[to - 1] === n ? lastShown : null;
    this.current?.classList.add('current');
  }

  // Keeps the latest output in view; called once a frame, as reading layout
  // while drawing would force it on every step.
  scrollOutput() {
    const out = this.output;
    out.scrollTop = this.current ? this.current.offsetTop - out.offsetTop - 8 : out.scrollHeight;
  }
}
