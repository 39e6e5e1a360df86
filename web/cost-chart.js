// The cost chart: each store's cost per step (its step record's costs,
// summed) and its cumulative cost over the whole run, one line a store,
// with the step shown marked. A click seeks. The lines are drawn at most a
// point per pixel column (a column's highest cost per step, and the running
// total at its end), so the chart costs the same for 100 000 steps as for
// 100; moving the mark changes two attributes and a circle a store.

import { count } from './dom.js';

const SVG = 'http://www.w3.org/2000/svg';
const CHART_W = 600;
const BAND_H = 90;   // each band's height: per step above, cumulative below
const GAP_H = 28;

function svgEl(tag, attrs = {}, text = '') {
  const node = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
  if (text !== '') node.textContent = text;
  return node;
}

export class CostChart {
  // `box`: the element the chart goes in; `seek(n)`: what a click does.
  constructor(box, seek) {
    this.box = box;
    this.seek = seek;
    this.svg = null;
  }

  // A new run: the stores' names from its header.
  reset(facts) {
    this.facts = facts;
    this.names = facts.stores.map((store) => store.name);
    this.perStep = this.names.map(() => []);  // per store, cost of step n at [n - 1]
    this.totals = this.names.map(() => []);   // per store, cost of steps 1..n at [n - 1]
    this.taken = 0;
    this.drawnAt = -1;
    const height = 2 * BAND_H + GAP_H + 16;
    const svg = svgEl('svg', { 'data-chart': '', viewBox: `0 0 ${CHART_W} ${height}`, role: 'img',
      'aria-label': 'Cost chart: each store\'s cost per step, above, and its cumulative cost, below; click to go to a step' });
    this.bands = [0, BAND_H + GAP_H].map((top, b) => {
      svg.append(svgEl('rect', { x: 0, y: top, width: CHART_W, height: BAND_H, class: 'chart-band' }));
      svg.append(svgEl('text', { x: 4, y: top + 11, class: 'chart-title' }, b === 0 ? 'cost per step' : 'cumulative cost'));
      const max = svgEl('text', { x: CHART_W - 4, y: top + 11, class: 'chart-max', 'text-anchor': 'end' });
      svg.append(max);
      return { top, max, lines: this.names.map((name, i) => {
        const line = svgEl('polyline', { class: `chart-line store-${i}`, 'data-line-of': name, fill: 'none' });
        svg.append(line);
        return line;
      }) };
    });
    this.cursor = svgEl('line', { class: 'chart-cursor', y1: 0, y2: 2 * BAND_H + GAP_H });
    svg.append(this.cursor);
    this.points = this.names.map((name, i) => {
      const point = svgEl('circle', { r: 3.5, class: `chart-point store-${i}`, 'data-point': name });
      svg.append(point);
      return point;
    });
    const legend = svgEl('text', { x: 4, y: height - 3, class: 'chart-legend' });
    this.names.forEach((name, i) => legend.append(svgEl('tspan', { class: `store-${i}`, dx: i ? 12 : 0 }, `\u25a0 ${name}`)));
    svg.append(legend);
    // The click's place in the chart's own units, wherever it is drawn.
    svg.addEventListener('click', (event) => {
      const matrix = svg.getScreenCTM();
      if (!matrix || !this.taken) return;
      const at = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
      this.seek(Math.max(0, Math.min(this.taken, Math.round((at.x / CHART_W) * this.taken))));
    });
    this.svg = svg;
    this.box.replaceChildren(svg);
  }

  // Takes in the steps arrived since the last call.
  take(model) {
    const { costs } = this.facts;
    for (let n = this.taken + 1; n <= model.length; n++) {
      this.names.forEach((name, i) => {
        const cost = model.record(n, name).cost;
        let sum = 0;
        if (cost) for (const kind of costs) sum += cost[kind] || 0;
        this.perStep[i].push(sum);
        this.totals[i].push((n > 1 ? this.totals[i][n - 2] : 0) + sum);
      });
    }
    this.taken = model.length;
  }

  // Redraws the lines, when steps came since they were drawn.
  lines() {
    if (this.drawnAt === this.taken) return;
    this.drawnAt = this.taken;
    const steps = this.taken;
    const columns = Math.max(1, Math.min(steps, CHART_W));
    const series = [this.perStep, this.totals];
    series.forEach((data, b) => {
      let max = 0;
      for (const store of data) for (let j = 0; j < store.length; j++) if (store[j] > max) max = store[j];
      this.bands[b].maxValue = max;
      this.bands[b].max.textContent = `max ${count(max)}`;
      data.forEach((store, i) => {
        const points = [];
        for (let c = 0; c < columns; c++) {
          const from = Math.floor((c * steps) / columns);
          const to = Math.max(from + 1, Math.floor(((c + 1) * steps) / columns));
          let value = b === 0 ? 0 : store[to - 1];
          if (b === 0) for (let j = from; j < to; j++) if (store[j] > value) value = store[j];
          points.push(`${this.x(to).toFixed(1)},${this.y(b, value).toFixed(1)}`);
        }
        this.bands[b].lines[i].setAttribute('points', steps ? points.join(' ') : '');
      });
    });
  }

  x(n) { return this.taken ? (n / this.taken) * CHART_W : 0; }
  y(band, value) {
    const { top, maxValue } = this.bands[band];
    return top + BAND_H - (maxValue ? (value / maxValue) * (BAND_H - 14) : 0);
  }

  // Marks step n: a line across both bands, and each store's cost there.
  mark(n) {
    if (!this.svg) return;
    this.lines();
    const x = this.x(n).toFixed(1);
    this.cursor.setAttribute('x1', x);
    this.cursor.setAttribute('x2', x);
    this.points.forEach((point, i) => {
      const cost = n > 0 && n <= this.taken ? this.perStep[i][n - 1] : 0;
      point.setAttribute('cx', x);
      point.setAttribute('cy', this.y(0, cost).toFixed(1));
      point.dataset.step = String(n);
      point.dataset.cost = String(cost);
    });
  }
}
