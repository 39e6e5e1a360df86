// The explorer page in a real browser, what it keeps: the text typed, the
// score, the pointer slot a step used, the listing's last line and every
// output. The page
// CTest builds from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs
// each such file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PAGE_URL } from './browser.mjs';
import { browser, usingBrowser, open, own, assertStayedHome, axeFinds, text, until, attr, choose, click, count, fill, ready, value, focus, shown } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

const steps = (page, total) => until(page, (n) => document.body.dataset.ready && document.querySelector('#seek').max === String(n), total);
const kept = (page) => page.evaluate(() => sessionStorage.getItem('deque-explorer-script'));

describe('what the page keeps', () => {
  test('what is typed is never lost: a reload shows the last text typed, Back and Forward restore runs around it', async () => {
    const { page, seen } = await open(browser);
    await fill(page, '#editor', 'push_back 1..5\n');
    await click(page, '#run');
    await steps(page, 5);
    const edited = 'push_back 1..5\nget 3\n';
    await fill(page, '#editor', edited);
    await page.reload();
    await ready(page);
    assert.equal(await value(page, '#editor'), edited, 'the reload shows the edit');
    assert.equal(await kept(page), edited, 'the edit is still kept');
    assert.match(await text(page, '#where'), /^Step 0 of 5/, 'and the link its run');

    await fill(page, '#editor', 'push_front 9\n');
    await click(page, '#run');
    await steps(page, 1);
    const typed = 'push_back 4\n# typed, not run\n';
    await fill(page, '#editor', typed);
    await page.goBack();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 0 of 5'));
    assert.equal(await value(page, '#editor'), typed, 'Back keeps the typing');
    await page.goForward();
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 0 of 1'));
    assert.equal(await value(page, '#editor'), typed, 'Forward keeps the typing');
    assert.equal(await kept(page), typed);
    assertStayedHome(seen);
  });

  test('predict mode scores each step once, at its first answer', async () => {
    const { page, seen } = await open(browser, '#predict&step=49');
    const form = '#predict form';
    const answer = async (block, slot, moved) => {
      await choose(page, `${form} [name=store]`, 'list');
      await fill(page, `${form} [name=block]`, block);
      await fill(page, `${form} [name=slot]`, slot);
      await fill(page, `${form} [name=moved]`, moved);
      await click(page, `${form} [name=check]`);
    };
    // Step 50, get 26: block 3, slot 1, 3 links walked, no block added.
    await answer('0', '0', '0');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 50 '));
    assert.match(await text(page, '#predict .score'), /1 of 3/);
    await click(page, '#back');
    await answer('3', '1', '3');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 50 '));
    assert.equal(await count(page, '#predict .marks .right'), 3, 'the second answer is marked');
    assert.match(await text(page, '#predict .score'), /1 of 3/, 'and not scored again');
    assert.match(await text(page, '#predict .marks .again'), /answered before/);
    await answer('3', '2', '3');  // step 51, get 27: the next step counts
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 51 '));
    assert.match(await text(page, '#predict .score'), /4 of 6/);
    assertStayedHome(seen);
  });

  test("predict mode asks a pop that discards its block by the block and slot it came from", async () => {
    // The pop_front takes slot 9 of the block the push_front added, and
    // discards it.
    const script = 'push_back 0..9\npush_front 5\npop_front\n';
    const { page, seen } = await open(browser, `#predict&${own(script, 11).slice(1)}`);
    const form = '#predict form';
    await choose(page, `${form} [name=store]`, 'list');
    await fill(page, `${form} [name=block]`, '0');
    await fill(page, `${form} [name=slot]`, '9');
    await fill(page, `${form} [name=moved]`, '0');
    await choose(page, `${form} [name=blocks]`, 'discarded');
    await click(page, `${form} [name=check]`);
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 12 '));
    assert.equal(await count(page, '#predict .marks .right'), 3);
    assert.match(await text(page, '#predict .marks'), /right: the block and slot reached, block 0, slot 9\./);
    assertStayedHome(seen);
  });

  test('the ring draws and outlines the pointer slot a read used, with its neighbours, in an array of more than 64', async () => {
    const script = 'push_back 0..9999\nget 5000\n';
    const { facts, steps: all } = nativeTrace(script);
    let layout = { ...facts.stores.find((s) => s.name === 'ring').layout };
    for (const step of all) layout = { ...layout, ...step.stores.ring.layout };
    assert.ok(layout.capacity > 64);
    const { page, seen } = await open(browser, own(script, 10001));
    const slot = (layout.start + 500) % layout.capacity;  // position 5000 is in block 500
    const ring = '[data-store="ring"]';
    assert.equal(await attr(page, `${ring} [data-reached-pointer]`, 'data-ptr-slot'), String(slot));
    assert.equal(await text(page, `${ring} [data-reached-pointer] .ptr-target`), '\u2192500');
    for (const near of [slot - 1, slot + 1]) assert.equal(await count(page, `${ring} [data-ptr-slot="${near}"]`), 1, `slot ${near}`);
    assertStayedHome(seen);
  });

  test('the output pane shows every output: the earlier ones a batch a press', async () => {
    const { page, seen } = await open(browser, own('size\n'.repeat(201), 201));
    const pane = '[data-store="list"] .output';
    assert.equal(await count(page, `${pane} [data-op]`), 200);
    const earlier = `${pane} button.earlier`;
    assert.equal(await text(page, earlier), '1 earlier output not shown: show 1 more');
    assert.deepEqual(await axeFinds(page), []);
    await focus(page, earlier);
    await page.keyboard.press('Enter');
    assert.equal(await count(page, `${pane} [data-op]`), 201);
    assert.equal(await attr(page, `${pane} [data-op]`, 'data-op'), '1');
    assert.ok(!(await shown(page, earlier)), 'nothing earlier is left to show');
    assert.ok(await page.evaluate(() => document.activeElement.matches('[data-store="list"] .output')), 'focus went to the pane');
    await page.keyboard.press('ArrowLeft');  // the page's keys still step
    assert.equal(await count(page, `${pane} [data-op]`), 200);
    assert.ok(!(await shown(page, earlier)));
    assertStayedHome(seen);
  });

  test("End in a listing still being built goes to the script's last line", async () => {
    const page = await browser.newPage();
    await page.goto(PAGE_URL + own('size\n'.repeat(10000), 0));
    await until(page, () => document.querySelectorAll('#listing > li').length > 0);
    const { built, focused } = await page.evaluate(() => {
      const list = document.getElementById('listing');
      const count = list.children.length;
      const stop = list.querySelector('[tabindex="0"]');
      stop.focus();
      stop.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true, cancelable: true }));
      return { built: count, focused: document.activeElement.closest('[data-line]')?.dataset.line };
    });
    assert.ok(built < 10000, `the listing was still being built (${built} lines)`);
    assert.equal(focused, '10000');
  });
});
