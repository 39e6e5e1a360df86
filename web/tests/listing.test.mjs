// The explorer page in a real browser, the listing, the editor and motion: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, focused, own, assertStayedHome, where, until, nativeSteps, all, attr, click, count, fill, focus, one, setChecked, text, texts, value } from './page-helpers.mjs';
import { nativeTrace } from './page-engine.mjs';

usingBrowser();

describe('the listing, the editor and motion', () => {

  test('the listing: a line goes to its first step, the demonstration by stage, the page kept still', async () => {
    const script = 'push_back 1..3\nsize\npop_front 9\npush_front 0\nget 2\n';
    const { page, seen } = await open(browser, own(script, 0));
    // Line 3 is refused: it goes to the step before it.
    for (const [line, step] of [[5, 6], [2, 4], [1, 1], [3, 4], [4, 5]]) {
      await click(page, `#listing [data-line="${line}"]`);
      assert.match(await where(page), new RegExp(`^Step ${step} of 6`), `line ${line}`);
    }
    await click(page, '#demo');
    await until(page, () => document.body.dataset.running === undefined);
    const { steps } = nativeTrace('demo\n');
    const ran = steps.filter((s) => s.error === undefined);
    const stages = ran.flatMap((s, i) => (s.stage ? [[s.stage, i + 1]] : []));
    assert.deepEqual(await all(page, '#listing [data-stage]', (h) => h.map((s) => s.dataset.stage)), stages.map(([name]) => name));
    assert.deepEqual(await texts(page, '#listing [data-step]'), ran.map((s) => s.operation));
    // The panels keep the tallest height they have had in the run: once
    // the stages have been seen, stepping moves nothing below them.
    for (const [, first] of stages) await fill(page, '#seek', String(first));
    for (const [name, first] of stages) {
      await click(page, `#listing [data-stage="${name}"] [data-step="${first}"]`);
      assert.match(await where(page), new RegExp(`^Step ${first} of`));
      assert.equal(await attr(page, '#listing .stage.current', 'data-stage'), name);
      // Stepping keeps the listing where it is on the screen (the click may
      // have scrolled the page to it).
      const top = () => page.evaluate(() => Math.round(document.querySelector('#listing').getBoundingClientRect().top));
      const still = await top();
      await page.keyboard.press('End');
      await page.waitForTimeout(50);
      assert.ok(await one(page, '#listing [data-step].current', (item) => {
        const box = item.closest('#listing').getBoundingClientRect();
        const at = item.getBoundingClientRect();
        return at.top >= box.top - 1 && at.bottom <= box.bottom + 1;
      }), 'the current operation is in view');
      assert.equal(await top(), still, 'the listing did not move');
    }
    assertStayedHome(seen);
  });

  // A long listing is built a slice at a time: what arrives for a line not
  // listed yet (its refusal, being current) is drawn once it is.
  test('the listing of a long script lists every line, its refusals and the current one', async () => {
    // Lines 501, 1501, ... 9501 are refused: 3 + 9999 - 10 steps.
    const lines = Array.from({ length: 10000 }, (_, i) => (i % 1000 === 500 ? 'pop_front 9' : 'size'));
    lines[0] = 'push_back 1..3';
    const script = lines.join('\n') + '\n';
    const { page, seen } = await open(browser, own(script, 999999));
    await until(page, () => document.querySelectorAll('#listing [data-line]').length === 10000);
    assert.match(await where(page), /^Step 9992 of 9992/);
    const last = '#listing [data-line="10000"]';
    assert.equal(await attr(page, last, 'aria-current'), 'step');
    assert.match(await attr(page, last, 'class'), /current/);
    assert.deepEqual(await all(page, '#listing .error', (items) => items.map((item) => item.dataset.line)),
      ['501', '1501', '2501', '3501', '4501', '5501', '6501', '7501', '8501', '9501']);
    assert.equal(await count(page, '#listing [aria-current]'), 1);
    // In view inside its own box.
    assert.ok(await one(page, last, (item) => {
      const box = item.closest('#listing').getBoundingClientRect();
      const at = item.getBoundingClientRect();
      return at.top >= box.top - 1 && at.bottom <= box.bottom + 1;
    }), 'the current line is in view');
    await click(page, '#listing [data-line="5000"]');
    assert.match(await where(page), /^Step 4997 of 9992/);
    assertStayedHome(seen);
  });

  // The listing is one stop in the tab order: Up, Down, Home and End move
  // among its lines and the operations a line lists, Enter and Space go to
  // the step; Left and Right still step the page.
  test('the listing by keyboard: one tab stop, the arrows move, Enter and Space go to the step', async () => {
    const script = 'push_back 1..3\nsize\npop_front 9\npush_front 0\nget 2\n';
    const { page, seen } = await open(browser, own(script, 0));
    const focused = () => page.evaluate(() => document.activeElement.dataset.line ?? document.activeElement.dataset.step ?? document.activeElement.id);
    await focus(page, '#editor');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), '1', 'the listing is one stop, at its first line');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), '3');
    await page.keyboard.press('Enter');  // a refused line: the step before it
    assert.match(await where(page), /^Step 4 of 6/);
    await page.keyboard.press('End');
    assert.equal(await focused(), '5');
    await page.keyboard.press(' ');
    assert.match(await where(page), /^Step 6 of 6/);
    assert.equal(await text(page, '#play'), 'play', 'Space went to the line, not to play');
    await page.keyboard.press('ArrowLeft');
    assert.match(await where(page), /^Step 5 of 6/);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(), '1');
    // Tabbing away and back lands on the line last focused; elsewhere the
    // page's keys are the page's.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), '1');
    await focus(page, '#forward');
    await page.keyboard.press('End');
    assert.match(await where(page), /^Step 6 of 6/);
    // The demonstration's operations are reached the same way.
    await click(page, '#demo');
    await until(page, () => document.body.dataset.running === undefined);
    await focus(page, '#listing [data-line="1"]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), '2');
    await page.keyboard.press('Enter');
    assert.match(await where(page), /^Step 2 of /);
    assertStayedHome(seen);
  });

  test("the demonstration copied into the editor runs the demonstration's operations", async () => {
    const { page, seen } = await open(browser);
    await click(page, '#copy-demo');
    await until(page, () => document.querySelector('#editor').value !== 'demo\n');
    const copied = await value(page, '#editor');
    assert.deepEqual(nativeSteps(copied).map((s) => s.operation), nativeSteps('demo\n').map((s) => s.operation));
    // What closes a print stays with its stage: right after the print,
    // before the next stage's heading.
    const lines = copied.split('\n');
    const ends = lines.flatMap((line, i) => (line === '# ===End of Q' ? [lines[i - 1]] : []));
    assert.deepEqual(ends, ['print', 'print'], 'each "===End of Q" follows the print it closes');
    await click(page, '#run');
    await until(page, () => document.body.dataset.running === undefined);
    assert.equal(await attr(page, '#seek', 'max'), String(nativeSteps('demo\n').length));
    assertStayedHome(seen);
  });

  test('motion decorates a step already drawn whole, and is off when switched off or reduced', async () => {
    const script = 'push_back 0..49\nget 35\n';
    const walked = nativeSteps(script)[50].stores.list.cost.blocks_walked;
    // [emulated preference, motion switch on, animations expected]
    for (const [reducedMotion, on, moving] of [['no-preference', true, true], ['no-preference', false, false], ['reduce', true, false]]) {
      const { page, seen } = await open(browser, own(script, 50), undefined, (p) => p.emulateMedia({ reducedMotion }));
      if (!on) {
        await setChecked(page, '#motion', false);
        await page.evaluate(() => document.activeElement.blur());  // the page's keys again
      }
      // Whether any mark animates is caught as it starts: on a loaded
      // machine a short animation may be over before the page is asked.
      await page.evaluate(() => {
        window.animated = 0;
        document.addEventListener('animationstart', () => { window.animated += 1; });
      });
      await page.keyboard.press('ArrowRight');
      // At once, in the same task as the key: the marks are final.
      const now = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
        lit: document.querySelectorAll('[data-store="list"] [data-walked]').length,
        copies: document.querySelector('[data-store="queue"] [data-rotation-copies]').textContent,
        animations: window.animated + document.getAnimations().length,
      }))));
      assert.equal(now.lit, walked);
      assert.equal(now.copies, String(2 * nativeSteps(script)[50].counters.queue.num_blocks));
      assert.equal(now.animations > 0, moving, `${reducedMotion}, motion ${on ? 'on' : 'off'}`);
      assertStayedHome(seen);
      await release(page);
    }
  });
});
