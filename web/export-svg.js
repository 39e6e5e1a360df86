// A step as one standalone SVG picture, for slides: a title, the step line,
// the stores' costs side by side, then a column a store with its sentence,
// costs, counters and blocks, drawn with the page's marks and colours.
// Pure: it reads the trace model and nothing of the window, so the same
// trace and step give the same bytes anywhere (no time, no random id, no
// measured text: widths are estimated from the font size, generously).

import { count, plural } from './dom.js';
import { compareCosts } from './predict.js';

const C = { ink: '#1d2330', muted: '#5b6475', line: '#7d8799', free: '#eef1f5', changed: '#ffd54a', accent: '#2457c5',
  error: '#b3261e', note: '#f0f4fd', gone: '#fdf0ef', ptr: '#e3ebfb', scratch: '#fff8dc' };
const SANS = 'DejaVu Sans, Arial, Helvetica, sans-serif';
const MONO = 'DejaVu Sans Mono, Menlo, Consolas, monospace';
const CELL = 34;   // a slot's width
const PAD = 24;    // the picture's margin
const GAP = 20;    // between columns

const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// Lines of at most `width` pixels at font size `size`, broken at spaces
// (an average sans-serif glyph is taken as 0.54 of the size, a little wide).
function wrap(text, width, size) {
  const most = Math.max(8, Math.floor(width / (size * 0.54)));
  const lines = [];
  let line = '';
  for (const word of String(text).split(' ')) {
    if (line && line.length + 1 + word.length > most) { lines.push(line); line = word; } else line = line ? `${line} ${word}` : word;
  }
  if (line) lines.push(line);
  return lines;
}

// The file a picture of step n goes in.
export const fileName = (n, ext) => `deque-step-${n}.${ext}`;

// The title and the step line of step n, as the page writes them.
export function stepLine(model, n) {
  const step = model.step(n);
  return step ? `Step ${n} of ${model.length}: ${step.operation} (line ${step.line}: ${model.command(step.line)})`
    : `Step 0 of ${model.length}: nothing has run yet`;
}

// One store's column at step n, `width` wide from x: its SVG and height.
function storeColumn(model, n, store, x0, width) {
  let x = x0;
  const { facts } = model;
  const size = facts.block_size;
  const name = store.name;
  const kind = store.layout ? 'ring' : name;
  const record = n > 0 ? model.record(n, name) : null;
  const state = model.stateAt(n, name);
  const out = [];
  let y = 0;
  const text = (s, tx, ty, { size: fs = 13, fill = C.ink, weight = '', family = SANS, anchor = '', deco = '' } = {}) =>
    out.push(`<text x="${tx}" y="${ty}" font-size="${fs}" fill="${fill}"${family === SANS ? '' : ` font-family="${family}"`}` +
      `${weight ? ` font-weight="${weight}"` : ''}${anchor ? ` text-anchor="${anchor}"` : ''}${deco ? ` text-decoration="${deco}"` : ''}>${esc(s)}</text>`);
  const para = (s, fs, opts = {}, indent = 0) => {
    for (const line of wrap(s, width - indent, fs)) { y += fs * 1.3; text(line, x + indent, y, { size: fs, ...opts }); }
  };
  const rect = (rx, ry, w, h, fill, stroke = 'none', extra = '') =>
    out.push(`<rect x="${rx}" y="${ry}" width="${w}" height="${h}" fill="${fill}" stroke="${stroke}"${extra}/>`);

  y += 18;
  text(`${name} store`, x, y, { size: 17, weight: 'bold' });
  para(store.container, 12, { fill: C.muted });
  // The sentence, on the page's note colours.
  const note = record ? model.note(record) : 'Nothing has run yet.';
  const noteLines = wrap(note, width - 18, 14);
  y += 8;
  rect(x, y, width, noteLines.length * 18 + 10, C.note);
  rect(x, y, 4, noteLines.length * 18 + 10, C.accent);
  noteLines.forEach((line, i) => text(line, x + 12, y + 18 + i * 18, { size: 14 }));
  y += noteLines.length * 18 + 10;
  const costs = store.costs ?? facts.costs;
  para(costs.map((c) => `${c.replace(/_/g, ' ')} ${record?.cost?.[c] ?? 0} (so far ${state.totals[facts.costs.indexOf(c)]})`).join(' \u00b7 '), 12, { fill: C.muted });
  // The counters, a changed one on yellow with its value before.
  const changed = record?.counters ?? {};
  y += 8;
  let cx = x;
  for (const c of facts.counters) {
    const value = String(state.counters[c]);
    const was = c in changed ? ` (was ${state.before[c]})` : '';
    const w = (c.length + 1 + value.length) * 8.4 + was.length * 6.8 + 14;
    if (cx > x && cx + w > x + width) { cx = x; y += 22; }
    const vx = cx + (c.length + 1) * 8.4;
    if (was) rect(vx - 2, y + 2, value.length * 8.4 + 4, 18, C.changed);
    text(c, cx, y + 16, { size: 14, family: MONO });
    text(value, vx, y + 16, { size: 14, family: MONO, weight: 'bold' });
    if (was) text(was, vx + value.length * 8.4 + 2, y + 16, { size: 12, fill: C.muted });
    cx += w;
  }
  y += 28;

  // What the step did to the slots, and the blocks it added or left.
  const touched = new Map();  // block number -> slot -> 'changed' | 'read'
  const fresh = new Set();
  const ghosts = [];
  const removed = new Map();
  let walks = 0;
  let copies = 0;
  for (const event of record?.events ?? []) {
    const [what, id, a, b] = event;
    const block = state.lookup(id);
    const k = block ? state.index(block) : -1;
    if ((what === 'written' || what === 'removed' || what === 'read') && k >= 0) {
      if (!touched.has(k)) touched.set(k, new Map());
      if (touched.get(k).get(a) !== 'changed') touched.get(k).set(a, what === 'read' ? 'read' : 'changed');
    }
    if (what === 'added') { fresh.add(id); if (k >= 0 && !touched.has(k)) touched.set(k, new Map()); }
    if (what === 'discarded') ghosts.push({ id, end: a });
    if (what === 'removed') { if (!removed.has(id)) removed.set(id, []); removed.get(id).push([a, b]); }
    if (what === 'link') walks += 1;
    if (what === 'out' || what === 'back') copies += 1;
    if (what === 'tally') { if (id === 'link') walks += a; else copies += a; }
  }
  const at = record?.at;
  const reach = at && touched.size > 0 && (record.events ?? []).some(([e]) => e === 'read' || e === 'written') ? { block: at[2], slot: at[3] } : null;
  // The blocks drawn, as the page picks them: all of a short row, else its
  // ends and the blocks the step reached.
  const length = state.blocks.length;
  let numbers = [...Array(length).keys()];
  if (length > facts.shown_whole_up_to) {
    const chosen = new Set();
    for (let k = 0; k < facts.end_blocks_shown && k < length; k++) chosen.add(k).add(length - 1 - k);
    for (const k of touched.keys()) if (k < length) chosen.add(k);
    numbers = [...chosen].sort((p, q) => p - q);
  }
  const row = (label, values, how, opts = {}) => {
    text(label, x, y + 12, { size: 12, fill: opts.ghost ? C.muted : C.ink, weight: opts.bold ? 'bold' : '' });
    y += 16;
    for (let s = 0; s < size; s++) {
      text(String(s), x + s * CELL + CELL / 2, y + 9, { size: 9, anchor: 'middle', fill: s === opts.aimed ? '#fff' : C.muted });
      if (s === opts.aimed) out.splice(out.length - 1, 0, `<rect x="${x + s * CELL + 8}" y="${y}" width="${CELL - 16}" height="11" rx="2" fill="${C.accent}"/>`);
    }
    y += 12;
    for (let s = 0; s < size; s++) {
      const value = values[s];
      const mark = how?.get(s);
      const gone = opts.ghost && value !== null;
      rect(x + s * CELL, y, CELL, 22, gone ? C.gone : mark === 'changed' ? C.changed : value === null ? C.free : '#fff', C.line);
      const v = value === null ? '\u00b7' : String(value);
      // A long value goes on two lines of its slot, as the page wraps it.
      const lines = v.length > 6 ? [v.slice(0, Math.ceil(v.length / 2)), v.slice(Math.ceil(v.length / 2))] : [v];
      lines.forEach((part, i) => text(part, value === null ? x + s * CELL + CELL / 2 : x + s * CELL + CELL - 3,
        y + (lines.length > 1 ? 10 + 9 * i : 15), { size: lines.length > 1 ? 8.5 : v.length > 5 ? 9 : 12, family: MONO,
          anchor: value === null ? 'middle' : 'end', fill: gone ? C.error : value === null ? C.muted : C.ink,
          weight: mark && value !== null ? 'bold' : '', deco: gone ? 'line-through' : '' }));
      if (mark === 'read' || (mark === 'changed' && value !== null)) rect(x + s * CELL + 2, y + 2, CELL - 4, 18, 'none', C.accent, ' stroke-width="2"');
    }
    rect(x, y, size * CELL, 22, 'none', opts.ghost ? C.muted : C.ink, `${opts.ghost ? ' stroke-dasharray="5 3"' : ''} stroke-width="2" rx="2"`);
    y += 22;
    if (opts.marks?.some(Boolean)) {
      opts.marks.forEach((m, s) => { if (m) text(m, x + s * CELL + 2, y + 11, { size: 10, fill: C.accent }); });
      y += 14;
    }
    y += 8;
  };
  const ghost = (g) => {
    const values = new Array(size).fill(null);
    for (const [slot, value] of removed.get(g.id) ?? []) values[slot] = value;
    row(`block discarded at the ${g.end === 'first' ? 'front' : 'back'} (id ${g.id})`, values, null, { ghost: true });
  };
  if (kind === 'ring') {
    const { capacity = 0, start = 0 } = state.layout;
    para(`pointer array: ${plural(capacity, 'slot', 'slots')}, start ${start}, ${count(length)} used`, 12, { fill: C.muted });
    y += 4;
    const blockAt = new Map(state.blocks.map((block, k) => [block.pointer, k]));
    const per = Math.floor(width / 30);
    for (let s = 0; s < Math.min(capacity, per * 2); s++) {
      const px = x + (s % per) * 30;
      const py = y + Math.floor(s / per) * 34;
      const k = blockAt.get(s);
      rect(px, py, 28, 30, k === undefined ? C.free : C.ptr, k === undefined ? C.line : C.accent, k === reach?.block && k !== undefined ? ' stroke-width="3"' : '');
      text(String(s), px + 14, py + 11, { size: 9, anchor: 'middle', fill: C.muted });
      text(k === undefined ? '\u00b7' : `\u2192${k}`, px + 14, py + 25, { size: 11, anchor: 'middle', family: MONO });
    }
    y += Math.ceil(Math.min(capacity, per * 2) / per) * 34 + 6;
    if (capacity > per * 2) para(`\u2026 and ${count(capacity - per * 2)} more pointer slots`, 11, { fill: C.muted });
  }
  // The queue drawn as its container, its two ends named.
  const box = y;
  if (kind === 'queue') {
    text('the queue', x + 8, (y += 16), { size: 12, weight: 'bold' });
    text('\u2191 front: blocks leave from here', x + 8, (y += 14), { size: 11, fill: C.muted });
    y += 6;
  }
  const left = x;
  if (kind === 'queue') x += 8;
  for (const g of ghosts) if (g.end === 'first') ghost(g);
  if (length === 0) para('no blocks', 12, { fill: C.muted });
  let next = 0;
  for (const k of numbers) {
    if (k > next) para(`\u2026 ${plural(k - next, 'block', 'blocks')} \u2026`, 12, { fill: C.muted });
    else if (k > 0 && kind === 'list') {
      // The list's two links, down to the next and up to the previous.
      out.push(`<path d="M${x + 20} ${y}v16m-5-6l5 6 5-6M${x + 44} ${y + 17}v-16m-5 6l5-6 5 6" fill="none" stroke="${C.line}" stroke-width="2" stroke-linecap="round"/>`);
      y += 22;
    }
    const block = state.blocks[k];
    const end = kind !== 'queue' ? '' : k === 0 && k === length - 1 ? ' \u00b7 front and back' : k === 0 ? ' \u00b7 front' : k === length - 1 ? ' \u00b7 back' : '';
    const marks = new Array(size).fill('');
    if (k === 0) marks[state.counters.head_pos] = '\u25b2head';
    if (k === length - 1) marks[state.counters.tail_pos] = `${marks[state.counters.tail_pos] ? `${marks[state.counters.tail_pos]} ` : ''}\u25b2tail`;
    row(`block ${k}${kind === 'queue' ? ` \u00b7 id ${block.id}` : ''}${fresh.has(block.id) ? ' (new)' : ''}${end}`, block.slots, touched.get(k),
      { bold: fresh.has(block.id), aimed: reach?.block === k ? reach.slot : -1, marks });
    next = k + 1;
  }
  if (next < length) para(`\u2026 ${plural(length - next, 'block', 'blocks')} \u2026`, 12, { fill: C.muted });
  for (const g of ghosts) if (g.end !== 'first') ghost(g);
  x = left;
  if (kind === 'queue') {
    text('\u2193 back: blocks join here', x + 8, (y += 6), { size: 11, fill: C.muted });
    y += 8;
    rect(x, box + 2, width, y - box - 2, 'none', C.ink, ' stroke-width="2" rx="6"');
    y += 8;
  }
  const popped = [...removed.values()].flat();
  if (popped.length > 0) para(`popped: ${popped.slice(0, 12).map(([, v]) => v).join(', ')}${popped.length > 12 ? ` and ${count(popped.length - 12)} more` : ''}`, 13);
  if (kind === 'list') para(`links walked this step: ${count(walks)}`, 13);
  if (kind === 'queue' && copies > 0) para(`the queue rotated through a scratch queue and back: ${plural(copies, 'block copy', 'block copies')}`, 13);
  return { svg: out.join(''), height: y };
}

// Step n of the model as an SVG document: its text, width and height.
export function stepSvg(model, n) {
  const stores = model.facts.stores;
  const width = Math.max(330, model.facts.block_size * CELL + 20);
  const total = PAD * 2 + stores.length * width + (stores.length - 1) * GAP;
  const head = [];
  let y = PAD;
  const line = (s, size, fill, weight = '') => {
    for (const part of wrap(s, total - 2 * PAD, size)) {
      y += size * 1.3;
      head.push(`<text x="${PAD}" y="${y}" font-size="${size}" fill="${fill}"${weight ? ` font-weight="${weight}"` : ''}>${esc(part)}</text>`);
    }
  };
  line('Block deque', 14, C.muted);
  line(stepLine(model, n), 22, C.ink, 'bold');
  const step = model.step(n);
  if (step) line(`${step.operation}: ${compareCosts(model, n)}`, 15, C.ink);
  y += 12;
  const columns = stores.map((store, i) => storeColumn(model, n, store, PAD + i * (width + GAP), width));
  const height = Math.ceil(y + Math.max(...columns.map((c) => c.height)) + PAD);
  const title = `Block deque, ${stepLine(model, n)}`;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${total}" height="${height}" viewBox="0 0 ${total} ${height}" font-family="${SANS}">` +
    `<title>${esc(title)}</title><rect width="100%" height="100%" fill="#fff"/>${head.join('')}` +
    `<g transform="translate(0 ${y})">${columns.map((c) => c.svg).join('')}</g></svg>\n`;
  return { svg, width: total, height };
}
