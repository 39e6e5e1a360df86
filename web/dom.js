// The page's small DOM and number helpers, shared by every part that draws.

// Assigns only what differs, so that the browser re-lays out only that.
// A text of an element that holds one text node is written into that
// node: assigning textContent would replace it, and the browser would take
// the old node out of its layout and build the new one's.
export function set(node, property, value) {
  if (property === 'textContent') {
    const only = node.firstChild;
    if (only !== null && only === node.lastChild && only.nodeType === 3 && value !== '') {
      if (only.data !== value) only.data = value;
      return;
    }
  }
  if (node[property] !== value) node[property] = value;
}

export function el(tag, attrs = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
  if (text !== '') node.textContent = text;
  return node;
}

// 12 345 with a thin space, as the page writes every large number
// (toLocaleString does the same at many times the cost).
export function count(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u2009'); }

export const plural = (n, one, many) => `${count(n)} ${n === 1 ? one : many}`;

// Saves `data` (text, bytes or a Blob) as a file named `name`. The address
// is kept a minute: a browser may still be reading a large file.
export function download(name, data, type) {
  const url = URL.createObjectURL(data instanceof Blob ? data : new Blob([data], { type }));
  const link = el('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
