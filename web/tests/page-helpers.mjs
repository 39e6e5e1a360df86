// What the browser tests share: one browser a file, what a page may request, reading it, waiting
// on it, axe-core's findings, and the native program's steps.
//
// A page load is most of a browser test's CPU (about 0.35 s of chromium's
// headless shell, in every process, on two cores; docs/performance.md), so
// open few, and touch each with page-dom.mjs's helpers, which put nothing
// into it:
// - open() and release() reuse a tab, reloaded at its new address; a new
//   one (browser.newPage, or open() with `prepare`) costs about as much
//   again as a load.
// - Within a test, move with the page's own means instead of reopening:
//   follow(page, own(script, n), where) runs another script or goes to
//   another step, as a link followed does; the stepping keys and buttons,
//   Run. Reopen only to check what a fresh load does (a link opened,
//   storage kept across loads).
// - In a loop over cases that each need a fresh page, release() each page
//   before the next open().
// - Wait with until() on what the page does (its text, data-ready,
//   data-running), never on time: a busy machine is slow by seconds.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, afterEach, before } from 'node:test';
import { firstDifference } from '../build.mjs';
import { PAGE_URL, launch, open as openFresh, ready } from './browser.mjs';
import { text, until } from './page-dom.mjs';
import { nativeTrace } from './page-engine.mjs';

export { all, attr, bounds, choose, click, count, disabled, fill, focus, one, setChecked, shown, text, texts, until, value } from './page-dom.mjs';
export { ready } from './browser.mjs';

// The file's browser, launched before its first test and closed after its
// last. A live binding: read it inside a test, not when the file is loaded.
export let browser;
// Tabs kept for the next open(), each in a context of its own (so that two
// pages open at once share no storage), and those a test holds. A new tab
// costs about as much CPU again as loading the page into one already there.
let idle = [];
let held = new Map();  // page -> its context and what its open() listens with
export function usingBrowser() {
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });
  // Whatever a test opened is closed or handed back when it ends.
  afterEach(async () => {
    for (const page of [...held.keys()]) await release(page);
    const kept = new Set(idle.map(({ context }) => context));
    await Promise.all(browser.contexts().filter((context) => !kept.has(context)).map((context) => context.close()));
  });
}

// The page opened afresh at `hash` (see browser.mjs): every request and
// console error it makes recorded in `seen`. A tab a test has let go of is
// used again, its document and the storage the page keeps its script in
// gone first, so that it is as a new tab would be but for its history (a
// test never goes Back past its own first page). With `prepare(page)`,
// which may change the tab for good (init scripts, emulation), a new tab,
// closed when the test ends.
export async function open(_browser, hash = '', viewport = { width: 1280, height: 720 }, prepare = null) {
  if (prepare) {
    const opened = await openFresh(browser, hash, viewport, prepare);
    held.set(opened.page, { fresh: true });
    return opened;
  }
  let tab = idle.pop();
  if (!tab) {
    const context = await browser.newContext();
    tab = { context, page: await context.newPage() };
  }
  const { context, page } = tab;
  await page.setViewportSize(viewport);
  await page.mouse.move(0, 0);  // where a new tab's pointer is
  const seen = { requests: [], errors: [] };
  const listeners = {
    request: (request) => seen.requests.push(request.url()),
    console: (message) => { if (message.type() === 'error') seen.errors.push(message.text()); },
    pageerror: (error) => seen.errors.push(String(error)),
  };
  for (const [event, listener] of Object.entries(listeners)) page.on(event, listener);
  held.set(page, { context, listeners });
  if (tab.atPage) {
    // The page let go of, loaded again at the new address: a reload costs
    // less than a load after about:blank, and a new hash alone would not
    // load it again.
    await page.evaluate((url) => history.replaceState(null, '', url), PAGE_URL + hash);
    await page.reload();
  } else {
    await page.goto(PAGE_URL + hash);
  }
  await ready(page);
  return { page, seen };
}

// Lets go of a page open() gave before its test ends, for the next open()
// to use (in a loop over states, instead of page.close()).
export async function release(page) {
  const tab = held.get(page);
  if (!tab) return;
  held.delete(page);
  if (tab.fresh || page.isClosed()) {
    await page.context().close();
    return;
  }
  for (const [event, listener] of Object.entries(tab.listeners)) page.off(event, listener);
  // The page is left still for the next open(), which sets its address
  // and reloads it: its timers and frame callbacks (play, the address
  // written after a step) are cancelled, so nothing of it runs again, and
  // the storage it keeps typing in is emptied and stays so. A page still running a
  // script goes to about:blank instead, which ends the run.
  let atPage = false;
  try {
    atPage = await page.evaluate((url) => {
      // Timer and frame ids count up from 1: every one given so far ends.
      for (let id = setTimeout(() => {}); id > 0; id--) clearTimeout(id);
      for (let id = requestAnimationFrame(() => {}); id > 0; id--) cancelAnimationFrame(id);
      localStorage.clear();
      sessionStorage.clear();
      Storage.prototype.setItem = () => {};  // and stays so, until the reload
      return document.body?.dataset.running === undefined && location.href.startsWith(url);
    }, PAGE_URL.split('#')[0]);
    if (!atPage) await page.goto('about:blank');
  } catch {
    await tab.context.close();  // not the page's document any more: no use again
    return;
  }
  idle.push({ context: tab.context, page, atPage });
}

// The element that has focus, by id (or tag), and whether it is disabled.
export const focused = (page) => page.evaluate(() => {
  const { activeElement: e } = document;
  return e === document.body || e === null ? 'body' : `${e.id || e.tagName}${e.disabled ? ' (disabled)' : ''}`;
});

// A link to the page running `script`, at `step`.
export const own = (script, step) => '#' + new URLSearchParams({ script, step: String(step) });

// The page may load itself, data: URLs (the inlined engine) and the blob: its
// worker is made from, nothing else.
export function assertStayedHome(seen) {
  const local = ['data:', 'blob:null/'];
  const away = seen.requests.filter((url) => !url.startsWith(PAGE_URL.split('#')[0]) &&
    !local.some((scheme) => url.startsWith(scheme)));
  assert.deepEqual(away, [], 'requests left the page');
  assert.deepEqual(seen.errors, [], 'console errors');
}

export const where = (page) => text(page, '#where');

// Follows a link within the open page, as a click on a link to it does: a
// new hash (another script, or another step), then waits until its run is
// in and the step line starts with `where`. A load costs several times as
// much CPU.
export async function follow(page, hash, where) {
  // Back once the page's own hashchange handler, which starts the run, has
  // run. The address may still name where the page was before its last
  // step (it is written a moment after a step), and setting the same hash
  // fires no hashchange: then the page is told, as the browser would have.
  await page.evaluate((h) => new Promise((resolve) => {
    const before = location.href;
    window.addEventListener('hashchange', () => resolve(), { once: true });
    location.hash = h;
    if (location.href === before) window.dispatchEvent(new HashChangeEvent('hashchange'));
  }), hash);
  await until(page, (w) => !document.body.dataset.running && document.getElementById('where').textContent.startsWith(w), where);
}

// The start of the step line at step n of `steps` (nativeSteps), for follow().
export const stepLine = (steps, n) => `Step ${n} of ${steps.length}: ${steps[n - 1].operation} (`;

// Starts a run from inside the page, by Run with `{ script }` in the editor
// or by a link followed to `{ hash }`, and cancels it as its first progress
// shows: a click sent from here could come after a fast run had ended.
export const cancelAtFirstProgress = (page, start) => page.evaluate(({ script, hash }) => new Promise((resolve) => {
  const status = document.querySelector('#status-text');
  const watch = new MutationObserver(() => {
    if (!/^running: [1-9]/.test(status.textContent)) return;
    watch.disconnect();
    document.querySelector('#cancel').click();
    resolve();
  });
  watch.observe(status, { childList: true, characterData: true, subtree: true });
  if (hash !== undefined) location.hash = hash;
  else {
    document.querySelector('#editor').value = script;
    document.querySelector('#run').click();
  }
}), start);

// axe-core's violations in the page's present state, one line each.
// axe is put in a document once: compiling it again costs about as much
// CPU as a third of a run.
let axeSource = null;
export const axeFinds = async (page) => {
  if (!await page.evaluate(() => typeof window.axe?.run === 'function')) {
    axeSource ??= readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
    await page.evaluate(axeSource);
  }
  // The page at rest, its fades ended: a colour mid-fade is no colour a
  // reader is left with.
  const found = await page.evaluate(() => {
    for (const animation of document.getAnimations()) animation.finish();
    return window.axe.run(document, { resultTypes: ['violations'] });
  });
  return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
};

// The steps of the native program that ran an operation, the reference for
// the page, with each store's counters after each step (a record carries
// only those that changed).
export function nativeSteps(script) {
  const { facts, steps } = nativeTrace(script);
  const counters = Object.fromEntries(facts.stores.map(({ name }) => [name, facts.empty]));
  return steps.filter((s) => s.error === undefined).map((s) => {
    for (const name of Object.keys(counters)) counters[name] = { ...counters[name], ...s.stores[name].counters };
    return { ...s, counters: { ...counters } };
  });
}

// Two long texts the same, or where they first differ, not the whole of both.
export function assertSameText(actual, expected, what) {
  const difference = firstDifference(actual, expected);
  assert.ok(difference === '', `${what}: ${difference}`);
}
