// The script listing: the script being run, a line an item, with each
// refused line's reason and the line of the step shown marked. Only the line
// that stops being current and the one that becomes it change on a step,
// however long the listing.
class ScriptListing {
  constructor(list) {
    this.list = list;      // the <ol>
    this.current = null;   // the item of the current line, if any
    this.resetStages();
  }

  // A line whose steps come in named stages (the demonstration's) lists
  // its operations under their stage names, each a step to click.
  resetStages() {
    this.stagedLine = 0;   // the line whose steps are listed, 0 for none
    this.group = null;     // the <ol> of the stage being filled
    this.ops = new Map();  // step -> its item
    this.currentOp = null;
  }

  clear() {
    this.list.replaceChildren();
    this.current = null;
    this.resetStages();
  }

  // Step n has arrived.
  addStep(n, step) {
    if (step.stage !== undefined) {
      const line = this.list.children[step.line - 1];
      if (!line) return;
      if (this.stagedLine !== step.line) {
        this.stagedLine = step.line;
        line.append(el('ol', { class: 'stages' }));
      }
      const stage = el('li', { class: 'stage', 'data-stage': step.stage });
      stage.append(el('span', { class: 'stage-name' }, step.stage));
      this.group = el('ol', { class: 'ops' });
      stage.append(this.group);
      line.lastChild.append(stage);
    }
    if (this.group && step.line === this.stagedLine && step.operation !== undefined) {
      const item = el('li', { 'data-step': String(n) }, step.operation);
      this.group.append(item);
      this.ops.set(n, item);
    }
  }

  // The step shown's own item, when its line lists its steps.
  setStep(n) {
    const item = this.ops.get(n) ?? null;
    if (item === this.currentOp) return;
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

  show(script) {
    const items = document.createDocumentFragment();
    script.replace(/\n$/, '').split('\n').forEach((text, i) =>
      items.append(el('li', { 'data-line': String(i + 1) }, text || ' ')));
    this.list.replaceChildren(items);
    this.current = null;
  }

  get shown() { return this.list.childElementCount > 0; }

  markError(line, error) {
    const item = this.list.children[line - 1];
    if (!item || item.classList.contains('error')) return;
    item.classList.add('error');
    item.append(el('span', { class: 'message' }, `\u2716 ${error}`));
  }

  // The line of the step shown, or 0 for none.
  setCurrent(line) {
    const item = line > 0 ? this.list.children[line - 1] || null : null;
    if (item === this.current) return;
    if (this.current) {
      this.current.classList.remove('current');
      this.current.removeAttribute('aria-current');
    }
    if (item) {
      item.classList.add('current');
      item.setAttribute('aria-current', 'step');
    }
    this.current = item;
  }

  // Keeps the current line in view inside the listing's own box, never
  // scrolling the page around it. Called once a frame.
  scroll() {
    const line = this.currentOp ?? this.current;
    if (!line) return;
    const box = this.list;
    const top = line.offsetTop - box.offsetTop;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + line.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = top + line.offsetHeight - box.clientHeight;
    }
  }
}
