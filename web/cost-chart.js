// The cost chart: one cost kind at a time, a row a store, each row on its
// own scale with its own axis, since the stores' costs differ by orders of
// magnitude (the queue's rotations would flatten the list's walk on a shared
// one) and are in different units (links, block copies, pointers): summing
// or stacking them would add links to copies. The default shows each store
// its own work, the cost only it has, so the three rows read side by side
// as "what reaching a block cost here". Per step, a bar a step (a step is
// discrete: nothing lies between two); cumulative, a step line. Bars are
// drawn at most one per pixel column (a column's highest cost, and the
// running total at its end), so the chart costs the same for 100 000 steps
// as for 100. A tooltip names the step under the pointer, its operation and
// costs; the line under the chart says the same of the step shown, for the
// keyboard and screen readers.

import { count, el, plural } from './dom.js';

const SVG = 'http://www.w3.org/2000/svg';
const MAX_W = 900;   // the chart's widest, in its own units: about a pixel each
const LEFT = 46;     // room for the y axis' numbers
const RIGHT = 8;
const ROW_H = 58;    // a store's plot
const TITLE_H = 16;  // the row's title above its plot
const AXIS_H = 22;   // the step axis under the last row
const OWN = 'own';   // the choice of each store's own work

function svgEl(tag, attrs = {}, text = '') {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
  if (text !== '') node.textContent = text;
  return node;
}

// "blocks_walked" as a reader says it, with its count: "3 blocks walked".
export const costName = (kind) => kind.replace(/_/g, ' ');
// The singular of each cost's name: its first plural word loses its "s".
export const costCount = (n, kind) => {
  const words = costName(kind);
  return plural(n, words.replace(/(ie)?s\b/, (m, ie) => (ie ? 'y' : '')), words);
};

// 1, 2 or 5 times a power of ten, at least `raw`: a tick step that reads well.
function niceStep(raw) {
  const power = 10 ** Math.floor(Math.log10(Math.max(raw, 1e-9)));
  for (const m of [1, 2, 5, 10]) if (m * power >= raw) return Math.max(1, m * power);
  return 10 * power;
}

export class CostChart {
  // `box`: the element the chart goes in; `seek(n)`: what a click does.
  constructor(box, seek) {
    this.box = box;
    this.seek = seek;
    this.svg = null;
    this.kind = OWN;
    this.cumulative = false;
  }

  // A new run: the stores and their costs from its header.
  reset(facts) {
    this.facts = facts;
    this.stores = facts.stores.map((store) => ({ name: store.name, costs: store.costs ?? facts.costs }));
    // Each store's cost per step and running total, by kind, for the kinds
    // it can have: step n at [n - 1].
    this.perStep = this.stores.map((s) => Object.fromEntries(s.costs.map((k) => [k, []])));
    this.totals = this.stores.map((s) => Object.fromEntries(s.costs.map((k) => [k, []])));
    this.model = null;
    this.taken = 0;
    this.drawnKey = '';
    this.shown = 0;
    const shared = facts.costs.filter((k) => this.stores.every((s) => s.costs.includes(k)));
    // A store's own costs: those not every store has (blocks added and
    // discarded are everyone's).
    // (A header that lists no store's costs: each store every cost.)
    this.own = this.stores.map((s) => { const own = s.costs.filter((k) => !shared.includes(k)); return own.length ? own : s.costs; });

    const controls = el('div', { class: 'chart-controls' });
    const kind = el('select', { 'aria-label': 'Cost shown' });
    kind.append(new Option("each store's own work", OWN));
    for (const k of facts.costs) kind.append(new Option(costName(k), k));
    kind.value = [...kind.options].some((o) => o.value === this.kind) ? this.kind : OWN;
    this.kind = kind.value;
    kind.onchange = () => { this.kind = kind.value; this.mark(this.shown); };
    const mode = el('select', { 'aria-label': 'Per step or cumulative' });
    mode.append(new Option('per step', 'step'), new Option('cumulative', 'sum'));
    mode.value = this.cumulative ? 'sum' : 'step';
    mode.onchange = () => { this.cumulative = mode.value === 'sum'; this.mark(this.shown); };
    const label = (text, control) => { const l = el('label', {}, text + ' '); l.append(control); return l; };
    controls.append(label('show', kind), label('', mode));

    // As wide in its units as it is drawn in pixels (up to MAX_W), so that
    // its words stay their size on a phone; read once a run.
    this.W = Math.max(320, Math.min(MAX_W, Math.round(this.box.clientWidth || MAX_W)));
    this.plotW = this.W - LEFT - RIGHT;
    const height = this.stores.length * (ROW_H + TITLE_H) + AXIS_H;
    this.height = height;
    const svg = svgEl('svg', { 'data-chart': '', viewBox: `0 0 ${this.W} ${height}`, role: 'img',
      'aria-label': "Cost chart: a row a store, each on its own scale; the line under it says the step shown's costs; click to go to a step" });
    this.rows = this.stores.map((store, i) => {
      const top = i * (ROW_H + TITLE_H) + TITLE_H;
      const title = svgEl('text', { x: LEFT, y: top - 4, class: `chart-title store-${i}` });
      const axis = svgEl('g', { class: 'chart-axis' });
      const plot = svgEl('rect', { x: LEFT, y: top, width: this.plotW, height: ROW_H, class: 'chart-band' });
      const path = svgEl('path', { class: `chart-bars store-${i}`, 'data-line-of': store.name });
      const point = svgEl('circle', { r: 3, class: `chart-point store-${i}`, 'data-point': store.name });
      svg.append(plot, title, axis, path, point);
      return { top, title, axis, path, point, max: 0 };
    });
    this.xAxis = svgEl('g', { class: 'chart-axis' });
    this.cursor = svgEl('line', { class: 'chart-cursor', y1: TITLE_H, y2: height - AXIS_H });
    this.hover = svgEl('line', { class: 'chart-hover', y1: TITLE_H, y2: height - AXIS_H, visibility: 'hidden' });
    svg.append(this.xAxis, this.hover, this.cursor);
    // The pointer's place in the chart's own units, wherever it is drawn,
    // as the step under it.
    const stepAt = (event) => {
      const matrix = svg.getScreenCTM();
      if (!matrix || !this.taken) return null;
      const at = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
      return Math.max(1, Math.min(this.taken, Math.ceil(((at.x - LEFT) / this.plotW) * this.taken)));
    };
    svg.addEventListener('click', (event) => { const n = stepAt(event); if (n !== null) this.seek(n); });
    svg.addEventListener('mousemove', (event) => {
      const n = stepAt(event);
      if (n === null) return;
      this.tooltip.hidden = false;
      this.tooltip.textContent = this.describe(n);
      const box = this.box.getBoundingClientRect();
      const x = event.clientX - box.left;
      this.tooltip.style.left = `${Math.min(x + 12, Math.max(0, box.width - 260))}px`;
      this.tooltip.style.top = `${event.clientY - box.top + 14}px`;
      const hx = (LEFT + this.x(n - 0.5)).toFixed(1);
      this.hover.setAttribute('x1', hx);
      this.hover.setAttribute('x2', hx);
      this.hover.setAttribute('visibility', 'visible');
    });
    svg.addEventListener('mouseleave', () => { this.tooltip.hidden = true; this.hover.setAttribute('visibility', 'hidden'); });
    this.tooltip = el('div', { class: 'chart-tooltip', 'data-chart-tooltip': '', 'aria-hidden': 'true', hidden: '' });
    this.readout = el('p', { class: 'chart-readout', 'data-chart-readout': '' });
    this.svg = svg;
    this.box.replaceChildren(controls, svg, this.tooltip, this.readout);
  }

  // Takes in the steps arrived since the last call.
  take(model) {
    this.model = model;
    for (let n = this.taken + 1; n <= model.length; n++) {
      this.stores.forEach((store, i) => {
        const cost = model.record(n, store.name).cost ?? {};
        for (const k of store.costs) {
          const v = cost[k] || 0;
          this.perStep[i][k].push(v);
          this.totals[i][k].push((n > 1 ? this.totals[i][k][n - 2] : 0) + v);
        }
      });
    }
    this.taken = model.length;
  }

  // The cost row i shows: the chosen kind, or its own work (of its own
  // costs, the one largest over the run), or none it can have.
  kindOf(i) {
    if (this.kind !== OWN) return this.stores[i].costs.includes(this.kind) ? this.kind : null;
    const own = this.own[i];
    if (own.length === 0) return null;
    const sum = (k) => (this.taken ? this.totals[i][k][this.taken - 1] : 0);
    return own.reduce((best, k) => (sum(k) > sum(best) ? k : best), own[0]);
  }

  value(i, kind, n) {
    if (kind === null || n < 1 || n > this.taken) return 0;
    return (this.cumulative ? this.totals : this.perStep)[i][kind][n - 1];
  }

  // Step n, its operation and each store's cost of the kinds shown, with
  // the totals so far: what the tooltip and the readout say.
  describe(n) {
    if (!this.model || n < 1 || n > this.taken) return 'Step 0: nothing has run yet.';
    const parts = this.stores.map((store, i) => {
      const kind = this.kindOf(i);
      if (kind === null) return `${store.name}: no ${costName(this.kind)}`;
      return `${store.name} ${costCount(this.perStep[i][kind][n - 1], kind)} (${count(this.totals[i][kind][n - 1])} so far)`;
    });
    return `Step ${count(n)}, ${this.model.step(n).operation}: ${parts.join(' \u00b7 ')}`;
  }

  // Redraws the rows and axes, when steps came or the choice changed since.
  lines() {
    const key = `${this.taken}|${this.kind}|${this.cumulative}`;
    if (key === this.drawnKey) return;
    this.drawnKey = key;
    const steps = this.taken;
    const columns = Math.max(1, Math.min(steps, this.plotW));
    this.rows.forEach((row, i) => {
      const kind = this.kindOf(i);
      const data = kind === null ? null : (this.cumulative ? this.totals : this.perStep)[i][kind];
      let max = 0;
      if (data) for (let j = 0; j < data.length; j++) if (data[j] > max) max = data[j];
      // The axis' top: a whole number of tick steps at or above the highest.
      const tick = niceStep(max / 2);
      row.max = Math.max(tick, Math.ceil(max / tick) * tick);
      const name = this.stores[i].name;
      row.title.textContent = kind === null
        ? `${name} store: no ${costName(this.kind)} (its steps cannot have this cost)`
        : `${name} store: ${costName(kind)}${this.cumulative ? ', cumulative' : ' per step'} (highest ${count(max)})`;
      row.axis.replaceChildren();
      for (let v = 0; v <= row.max; v += tick) {
        const y = this.y(i, v).toFixed(1);
        row.axis.append(svgEl('line', { x1: LEFT - 3, x2: LEFT + this.plotW, y1: y, y2: y, class: v ? 'chart-grid' : 'chart-zero' }),
          svgEl('text', { x: LEFT - 5, y: Number(y) + 3.5, 'text-anchor': 'end', class: 'chart-tick' }, count(v)));
      }
      let d = '';
      if (data && steps) {
        const base = this.y(i, 0).toFixed(1);
        let previous = null;
        for (let c = 0; c < columns; c++) {
          const from = Math.floor((c * steps) / columns);
          const to = Math.max(from + 1, Math.floor(((c + 1) * steps) / columns));
          let value = this.cumulative ? data[to - 1] : 0;
          if (!this.cumulative) for (let j = from; j < to; j++) if (data[j] > value) value = data[j];
          const x0 = (LEFT + this.x(from)).toFixed(1);
          const x1 = (LEFT + this.x(to)).toFixed(1);
          const y = this.y(i, value).toFixed(1);
          if (this.cumulative) {
            // A step line: level across the step, then up at its end.
            d += previous === null ? `M${x0},${y}H${x1}` : `V${y}H${x1}`;
            previous = y;
          } else if (value > 0) {
            // A bar, at least a pixel wide so that one step of many shows.
            const w = Math.max(1, Number(x1) - Number(x0) - (columns < this.plotW / 3 ? 1 : 0));
            d += `M${x0},${base}V${y}h${w.toFixed(1)}V${base}Z`;
          }
        }
      }
      row.path.setAttribute('d', d);
      row.path.setAttribute('class', `chart-${this.cumulative ? 'steps' : 'bars'} store-${i}`);
    });
    // The step axis: a few ticks at round step numbers.
    this.xAxis.replaceChildren();
    const bottom = this.height - AXIS_H;
    if (steps) {
      const tick = niceStep(steps / 6);
      for (let n = 0; n <= steps; n += tick) {
        const x = (LEFT + this.x(n)).toFixed(1);
        this.xAxis.append(svgEl('line', { x1: x, x2: x, y1: bottom, y2: bottom + 4, class: 'chart-zero' }),
          svgEl('text', { x, y: bottom + 14, 'text-anchor': 'middle', class: 'chart-tick' }, count(n)));
      }
      this.xAxis.append(svgEl('text', { x: 2, y: bottom + 14, class: 'chart-tick' }, 'step'));
    }
  }

  x(n) { return this.taken ? (n / this.taken) * this.plotW : 0; }
  y(i, value) {
    const row = this.rows[i];
    return row.top + ROW_H - (row.max ? (value / row.max) * (ROW_H - 4) : 0);
  }

  // Marks step n: a line across the rows, each store's cost there, and the
  // readout of its costs.
  mark(n) {
    if (!this.svg) return;
    this.shown = n;
    this.lines();
    const x = (LEFT + this.x(Math.max(0, n - 0.5))).toFixed(1);
    this.cursor.setAttribute('x1', x);
    this.cursor.setAttribute('x2', x);
    this.rows.forEach((row, i) => {
      const kind = this.kindOf(i);
      const cost = this.value(i, kind, n);
      row.point.setAttribute('cx', x);
      row.point.setAttribute('cy', this.y(i, cost).toFixed(1));
      row.point.setAttribute('visibility', kind === null || n === 0 ? 'hidden' : 'visible');
      row.point.dataset.step = String(n);
      row.point.dataset.cost = String(cost);
    });
    const text = n > 0 ? this.describe(n) : `Step 0: nothing has run yet (${plural(this.taken, 'step', 'steps')} in the chart).`;
    if (this.readout.textContent !== text) this.readout.textContent = text;
  }
}
