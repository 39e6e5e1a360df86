// The script listing: the script being run, a line an item, with each
// refused line's reason and the line of the step shown marked. Only the line
// that stops being current and the one that becomes it change on a step,
// however long the listing.
//
// A long script is listed a slice a frame (at most LIST_LINES lines and
// LIST_CHARACTERS characters), so that no one task lays out all of it; what
// arrives for a line not listed yet (its reason, its stages, being current)
// is kept and drawn with it.
//
// The keyboard reaches it as one stop in the tab order: the arrow keys Up and
// Down, Home and End move among its lines (and the operations a line lists),
// Enter and Space go to the step of the one focused. Left and Right still
// step, as everywhere on the page. A click goes to a line's step without
// taking focus from where it was, so that the page's keys act as before it.

import { el, set } from './dom.js';
import { PAGE_LIMITS } from './engine/page-limits.js';

const LIST_LINES = 200;
const LIST_CHARACTERS = 20000;

export class ScriptListing {
  constructor(list) {
    this.list = list;      // the <ol>
    this.lines = [];       // the script's lines
    this.built = 0;        // lines listed so far
    this.building = 0;     // the listing being built, numbered: a stale slice stops
    this.errors = new Map();  // line -> why it was refused
    this.currentLine = 0;  // the line of the step shown, 0 for none
    this.current = null;   // its item, once listed
    this.stop = null;      // the item that is the listing's stop in the tab order
    this.resetStages();
    list.removeAttribute('tabindex');
    list.addEventListener('keydown', (event) => this.key(event));
    list.addEventListener('mousedown', (event) => {
      const target = this.targetOf(event.target);
      if (!target) return;
      event.preventDefault();  // focus stays where it was
      this.setStop(target);
    });
  }

  // A line whose steps come in named stages (the demonstration's) lists
  // its operations under their stage names, each a step to click.
  resetStages() {
    this.stagedLine = 0;   // the line whose steps are listed, 0 for none
    this.staged = [];      // its steps so far: [n, step], drawn once it is listed
    this.group = null;     // the <ol> of the stage being filled
    this.ops = new Map();  // step -> its item
    this.currentStep = 0;  // the step shown
    this.currentOp = null;
  }

  clear() { this.show(''); }

  show(script) {
    this.lines = script === '' ? [] : script.replace(/\n$/, '').split('\n');
    this.list.replaceChildren();
    this.built = 0;
    this.building += 1;
    this.errors = new Map();
    this.currentLine = 0;
    this.current = null;
    this.stop = null;
    this.resetStages();
    this.buildSlice(this.building);
  }

  get shown() { return this.lines.length > 0; }

  // Lists the next slice of lines, and asks for the next one a frame later.
  buildSlice(building) {
    if (building !== this.building || this.built >= this.lines.length) return;
    const items = document.createDocumentFragment();
    const listed = this.current;
    let characters = 0;
    const end = Math.min(this.lines.length, this.built + LIST_LINES);
    while (this.built < end && characters < LIST_CHARACTERS) {
      const text = this.lines[this.built];
      characters += text.length;
      items.append(this.item(++this.built, text));
    }
    this.list.append(items);
    if (this.stop === null) this.setStop(this.list.firstElementChild);
    if (this.current !== listed) this.scroll();  // the current line came in this slice
    if (this.built < this.lines.length) {
      const next = () => this.buildSlice(building);
      // A hidden page gets no frames: it lists its lines anyway.
      if (document.hidden) setTimeout(next, 0); else requestAnimationFrame(next);
    }
  }

  // Line `line`'s item, with what has arrived for it already.
  item(line, text) {
    // A line longer than the engine takes is refused; its start is enough
    // to recognise it, and all of it might take long to lay out.
    const shown = text.length > PAGE_LIMITS.max_line_length
      ? `${text.slice(0, PAGE_LIMITS.max_line_length)}\u2026` : text;
    const item = el('li', { 'data-line': String(line), tabindex: '-1' }, shown || ' ');
    if (this.errors.has(line)) this.decorateError(item, this.errors.get(line));
    if (line === this.stagedLine) {
      const staged = this.staged;
      this.staged = [];
      for (const [n, step] of staged) this.drawStep(item, n, step);
    }
    if (line === this.currentLine) this.markCurrent(item);
    return item;
  }

  itemOf(line) {
    return line > 0 && line <= this.built ? this.list.children[line - 1] : null;
  }

  // Step n has arrived.
  addStep(n, step) {
    if (step.stage === undefined && step.line !== this.stagedLine) return;
    if (step.stage !== undefined && this.stagedLine !== step.line) {
      this.stagedLine = step.line;
      this.staged = [];
      this.group = null;
    }
    const line = this.itemOf(step.line);
    if (line) this.drawStep(line, n, step); else this.staged.push([n, step]);
  }

  drawStep(line, n, step) {
    if (step.stage !== undefined) {
      if (!line.querySelector(':scope > .stages')) {
        line.append(el('ol', { class: 'stages' }));
        line.classList.add('staged');  // its operations are marked, not it
      }
      const stage = el('li', { class: 'stage', 'data-stage': step.stage });
      stage.append(el('span', { class: 'stage-name' }, step.stage));
      this.group = el('ol', { class: 'ops' });
      stage.append(this.group);
      line.lastChild.append(stage);
    }
    if (this.group && step.operation !== undefined) {
      const item = el('li', { 'data-step': String(n), tabindex: '-1' }, step.operation);
      this.group.append(item);
      this.ops.set(n, item);
      if (n === this.currentStep) this.setStep(n, true);
    }
  }

  // The step shown's own item, when its line lists its steps.
  setStep(n, drawn = false) {
    this.currentStep = n;
    const item = this.ops.get(n) ?? null;
    if (item === this.currentOp && !drawn) return;
    if (this.currentOp) {
      this.currentOp.classList.remove('current');
      this.currentOp.closest('.stage').classList.remove('current');
    }
    if (item) {
      item.classList.add('current');
      item.closest('.stage').classList.add('current');
    }
    this.currentOp = item;
  }

  markError(line, error) {
    if (this.errors.has(line)) return;
    this.errors.set(line, error);
    const item = this.itemOf(line);
    if (item) this.decorateError(item, error);
  }

  decorateError(item, error) {
    item.classList.add('error');
    item.append(el('span', { class: 'message' }, `\u2716 ${error}`));
  }

  // The line of the step shown, or 0 for none.
  setCurrent(line) {
    if (line === this.currentLine && (this.current !== null || this.itemOf(line) === null)) return;
    this.currentLine = line;
    if (this.current) {
      this.current.classList.remove('current');
      this.current.removeAttribute('aria-current');
    }
    this.current = null;
    const item = this.itemOf(line);
    if (item) this.markCurrent(item);
  }

  markCurrent(item) {
    item.classList.add('current');
    item.setAttribute('aria-current', 'step');
    this.current = item;
    // The tab stop follows the step shown, unless focus is in the listing.
    if (!this.list.contains(document.activeElement)) this.setStop(item);
  }

  // The roving tab stop: the one item of the listing in the tab order.
  setStop(item) {
    if (item === this.stop || !item) return;
    this.stop?.setAttribute('tabindex', '-1');
    item.setAttribute('tabindex', '0');
    this.stop = item;
  }

  // What keys and clicks move among: the lines, and the operations a line
  // lists; `node` is one, or inside one.
  targetOf(node) {
    return node instanceof Element ? node.closest('#listing [data-step], #listing [data-line]') : null;
  }

  key(event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const from = this.targetOf(event.target);
    if (!from) return;
    let to = null;
    if (event.key === 'Enter' || event.key === ' ') {
      from.click();  // the page's own click handling goes to the step
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const targets = [...this.list.querySelectorAll('[data-step], [data-line]')];
      const at = targets.indexOf(from);
      to = targets[event.key === 'ArrowDown' ? Math.min(at + 1, targets.length - 1) : Math.max(at - 1, 0)];
    } else if (event.key === 'Home') {
      to = this.list.firstElementChild;
    } else if (event.key === 'End') {
      // The script's last line, listed now if the slices have not come to it.
      while (this.built < this.lines.length) this.buildSlice(this.building);
      to = this.list.lastElementChild;
      const ops = to?.querySelectorAll('[data-step]');
      if (ops?.length) to = ops[ops.length - 1];
    } else {
      return;  // Left and Right, and the rest, are the page's
    }
    event.preventDefault();
    event.stopPropagation();
    if (to) {
      this.setStop(to);
      to.focus({ preventScroll: true });
      this.keepInView(to);
    }
  }

  // Keeps the current line in view inside the listing's own box, never
  // scrolling the page around it. Called once a frame.
  scroll() {
    const line = this.currentOp ?? this.current;
    if (line) this.keepInView(line);
  }

  keepInView(line) {
    const box = this.list;
    const top = line.offsetTop - box.offsetTop;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + line.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = top + line.offsetHeight - box.clientHeight;
    }
  }
}
