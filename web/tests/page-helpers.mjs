// What the browser tests share: one browser a file, what a page may request, reading it, waiting
// on it, axe-core's findings, and the native program's steps.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, afterEach, before } from 'node:test';
import { firstDifference } from '../build.mjs';
import { PAGE_URL, launch } from './browser.mjs';
import { nativeTrace } from './page-engine.mjs';

// The file's browser, launched before its first test and closed after its
// last; each page opens in a context of its own, none outliving its test.
// A live binding: read it inside a test, not when the file is loaded.
export let browser;
export function usingBrowser() {
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });
  afterEach(async () => { await Promise.all(browser.contexts().map((context) => context.close())); });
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

export const text = (page, selector) => page.locator(selector).textContent();
export const where = (page) => text(page, '#where');
// Polls on a timer rather than on animation frames, which a busy machine may
// hold back.
export const until = (page, condition, arg) => page.waitForFunction(condition, arg, { polling: 50 });

// axe-core's violations in the page's present state, one line each.
export const axeFinds = async (page) => {
  await page.evaluate(readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8'));
  const found = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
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
