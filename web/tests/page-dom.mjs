// Reading and acting on a page through page.evaluate, the mouse and the
// keyboard alone. Playwright's locators, its selector actions and its
// waitForFunction first put its own script (some 350 KB) into the
// document, about 0.1 s of chromium's CPU for every document a test
// touches; evaluate puts nothing in. So the browser tests use these.
//
// Each acts as playwright's locator would: it waits until its element is
// there (a click, until it is shown, enabled and not covered where it is
// clicked), scrolls it into view when it is not, and sends real input for
// a click; a click on a box's summary returns once the box's toggle event
// has come. A selector is CSS, with ` >> nth=N` for the Nth match. The waits
// poll on the page's own timers: not for a tab that has playwright's clock.

const WAIT_MS = 15000;

// The in-page half: the element `selector` names once it is there (and,
// for `act`, clickable at its centre), polled every 20 ms. Returns what
// `what` reads of it, or throws a line saying what was awaited.
function inPage({ selector, what, arg, timeout }) {
  const [css, nth] = selector.split(' >> nth=');
  const shown = (node) => {
    const box = node.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(node).visibility !== 'hidden';
  };
  const names = (node) => {
    if (!node) return 'nothing';
    const classes = typeof node.className === 'string' && node.className.trim() ? '.' + node.className.trim().split(/\s+/).join('.') : '';
    return `${node.tagName.toLowerCase()}${node.id ? '#' + node.id : ''}${classes}`;
  };
  // Where a click lands: at `arg` from the element's top left, or its centre.
  const point = (box) => ({ x: box.left + (arg?.x ?? box.width / 2), y: box.top + (arg?.y ?? box.height / 2) });
  // Why the element cannot be acted on now, or '' when it can.
  const blocked = (node) => {
    if (!shown(node)) return 'is not shown';
    if (node.disabled) return 'is disabled';
    const hitAt = () => {
      const { x, y } = point(node.getBoundingClientRect());
      return document.elementFromPoint(x, y);
    };
    const lands = (hit) => hit && (node === hit || node.contains(hit) || (node.control && node.control === hit));
    // Out of view, in the window or in a box that scrolls: scrolled to.
    let hit = hitAt();
    if (!lands(hit)) {
      node.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
      hit = hitAt();
    }
    return lands(hit) ? '' : `is covered by ${names(hit)}`;
  };
  const read = (node) => {
    switch (what) {
      case 'act': case 'forced': {
        // A box's summary: the box's toggle event, which the page answers
        // (filling what it shows), comes a task after the click.
        const box = node.closest('summary')?.parentElement;
        if (box?.tagName === 'DETAILS') {
          box.toggled = false;
          box.addEventListener('toggle', () => { box.toggled = true; }, { once: true });
        }
        return { ...point(node.getBoundingClientRect()), opens: box?.tagName === 'DETAILS' };
      }
      case 'text': return node.textContent;
      case 'attr': return node.getAttribute(arg);
      case 'value': return node.value;
      case 'checked': return node.checked;
      case 'disabled': return node.disabled;
      case 'focus': node.focus(); return document.activeElement === node;
      case 'fill':
        // A slider or picker is set, as a reader's drag or choice sets it;
        // a text field is focused, its text selected, to be typed over.
        if (['color', 'date', 'time', 'datetime-local', 'month', 'range', 'week'].includes(node.type)) {
          node.focus();
          node.value = arg;
          node.dispatchEvent(new Event('input', { bubbles: true }));
          node.dispatchEvent(new Event('change', { bubbles: true }));
          return 'set';
        }
        node.focus();
        if (typeof node.select === 'function') node.select();
        // A number field has no selection to type over: emptied instead.
        if (node.selectionStart === null && 'value' in node) node.value = '';
        return 'focused';
      case 'choose': {
        const option = [...node.options].find((o) => (arg.label === undefined ? o.value === arg || o.label === arg : o.label === arg.label));
        if (!option) throw new Error(`${selector} has no option ${JSON.stringify(arg)}`);
        node.value = option.value;
        node.dispatchEvent(new Event('input', { bubbles: true }));
        node.dispatchEvent(new Event('change', { bubbles: true }));
        return option.value;
      }
      default: throw new Error(`no such read: ${what}`);
    }
  };
  return new Promise((resolve, reject) => {
    const end = performance.now() + timeout;
    const attempt = () => {
      const all = document.querySelectorAll(css);
      const node = all[nth === undefined ? 0 : Number(nth)];
      if (node && what === 'forced') node.scrollIntoView({ block: 'center', behavior: 'instant' });
      const why = !node ? 'matches nothing' : what === 'act' || what === 'fill' ? blocked(node) : '';
      if (!why && what === 'act') {
        // Still for two frames, as a scrolled list or a moving mark may not be.
        const before = JSON.stringify(node.getBoundingClientRect());
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const still = JSON.stringify(node.getBoundingClientRect()) === before && !blocked(node);
          if (still) resolve(read(node));
          else if (performance.now() > end) reject(new Error(`${selector} kept moving for ${timeout} ms`));
          else attempt();
        }));
      } else if (!why) {
        try { resolve(read(node)); } catch (error) { reject(error); }
      } else if (performance.now() > end) {
        reject(new Error(`${selector} ${why} after ${timeout} ms`));
      } else {
        setTimeout(attempt, 20);
      }
    };
    attempt();
  });
}

const on = (page, selector, what, arg) => page.evaluate(inPage, { selector, what, arg, timeout: WAIT_MS });

// A mouse click at the element's centre (or `{ position }` from its top
// left), as a reader's would land; `{ force }` clicks there whatever is
// shown or disabled.
export async function click(page, selector, { position, force = false } = {}) {
  const { x, y, opens } = await on(page, selector, force ? 'forced' : 'act', position);
  await page.mouse.click(x, y);
  if (opens) {
    const [css, nth = '0'] = selector.split(' >> nth=');
    await until(page, ([s, k]) => document.querySelectorAll(s)[k].closest('details').toggled, [css, Number(nth)]);
  }
}

// The field's text replaced by `value`, typed in one go (an input event).
export async function fill(page, selector, value) {
  if (await on(page, selector, 'fill', value) === 'set') return;
  if (value === '') await page.keyboard.press('Delete');
  else await page.keyboard.insertText(value);
}

// An option chosen (by value or label, or `{ label }`), with the events a
// choice makes.
export const choose = (page, selector, value) => on(page, selector, 'choose', value);

// A checkbox clicked until it is `on`.
export async function setChecked(page, selector, on_) {
  if (await on(page, selector, 'checked') !== on_) await click(page, selector);
  if (await on(page, selector, 'checked') !== on_) throw new Error(`${selector} did not become ${on_ ? 'checked' : 'unchecked'}`);
}

export const focus = (page, selector) => on(page, selector, 'focus');
export const text = (page, selector) => on(page, selector, 'text');
export const attr = (page, selector, name) => on(page, selector, 'attr', name);
export const value = (page, selector) => on(page, selector, 'value');
export const disabled = (page, selector) => on(page, selector, 'disabled');

// `fn` run in the page on the element (once it is there), or on every
// element matched now, with `arg`, as a locator's evaluate and
// evaluateAll run it.
export async function one(page, selector, fn, arg) {
  await on(page, selector, 'text');
  const [css, nth] = selector.split(' >> nth=');
  return page.evaluate(`(${fn})(document.querySelectorAll(${JSON.stringify(css)})[${Number(nth ?? 0)}], ${JSON.stringify(arg) ?? 'undefined'})`);
}
export const all = (page, selector, fn, arg) =>
  page.evaluate(`(${fn})([...document.querySelectorAll(${JSON.stringify(selector)})], ${JSON.stringify(arg) ?? 'undefined'})`);

// These do not wait: they say what is there now.
export const count = (page, selector) => page.evaluate((s) => document.querySelectorAll(s).length, selector);
export const texts = (page, selector) => page.evaluate((s) => [...document.querySelectorAll(s)].map((n) => n.textContent), selector);
export const shown = (page, selector) => page.evaluate((s) => {
  const node = document.querySelector(s);
  if (!node) return false;
  const box = node.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(node).visibility !== 'hidden';
}, selector);
export const bounds = (page, selector) => page.evaluate((s) => {
  const node = document.querySelector(s);
  if (!node) return null;
  const { x, y, width, height } = node.getBoundingClientRect();
  return { x, y, width, height };
}, selector);

// Until `condition(arg)` holds in the page, polled every 50 ms; resolves to
// what it returned. A navigation in between (a reload) is waited through,
// as playwright's own wait does. `{ timeout: 0 }` waits as long as it takes.
export async function until(page, condition, arg, { timeout = 30000 } = {}) {
  const source = `(${condition})`;
  const poll = `new Promise((resolve, reject) => {
    const condition = ${source};
    const arg = ${JSON.stringify(arg) ?? 'undefined'};
    const end = ${timeout} > 0 ? performance.now() + ${timeout} : Infinity;
    const attempt = () => {
      let held;
      try { held = condition(arg); } catch (error) { reject(error); return; }
      if (held) resolve(held);
      else if (performance.now() > end) reject(new Error('still false after ${timeout} ms: ' + ${JSON.stringify(String(condition))}));
      else setTimeout(attempt, 50);
    };
    attempt();
  })`;
  for (;;) {
    try {
      return await page.evaluate(poll);
    } catch (error) {
      if (!/Execution context was destroyed|navigation/i.test(String(error.message))) throw error;
    }
  }
}
