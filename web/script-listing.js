// The script listing: the script being run, a line an item, with each
// refused line's reason and the line of the step shown marked. Only the line
// that stops being current and the one that becomes it change on a step,
// however long the listing.
class ScriptListing {
  constructor(list) {
    this.list = list;      // the <ol>
    this.current = null;   // the item of the current line, if any
  }

  clear() {
    this.list.replaceChildren();
    this.current = null;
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
    const line = this.current;
    if (!line) return;
    const box = this.list;
    const top = line.offsetTop - box.offsetTop;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + line.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = top + line.offsetHeight - box.clientHeight;
    }
  }
}
