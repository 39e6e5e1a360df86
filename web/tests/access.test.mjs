// The explorer page in a real browser, reading and reaching the page: the page CTest builds
// from web/ (DEQUE_EXPLORER_PAGE), opened as a file. CTest runs each such
// file as its own test, labelled browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { browser, usingBrowser, open, release, follow, focused, own, assertStayedHome, text, where, until, axeFinds, attr, bounds, choose, click, count, disabled, fill, focus, one, shown, value, all } from './page-helpers.mjs';

usingBrowser();

describe('reading and reaching the page', () => {
  // WCAG's contrast ratio of two rgb() colours.
  const contrast = (...colours) => {
    const [hi, lo] = colours.map((colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }).sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };

  const jump = (kind, dir) => `button[data-jump="${kind}"][data-dir="${dir}"]`;

  // axe-core (pinned in package.json) in the page's main states, at desktop
  // and phone widths: the demonstration's first fill and its end, where the
  // outputs scroll, and an own script with a refused line and a long listing.
  test('axe-core finds no accessibility violations', async () => {
    const long = 'push_back 1..3\npop_front 9\n' + 'size\n'.repeat(200);
    const popped = '#' + new URLSearchParams({ script: 'push_back 0..30\nget 25\npop_back 11\npush_front 1\n', step: '42' });
    // [width, height, [hash, its step]...]: each width opened once, at its
    // first state, the others followed as links (each a step of its own).
    const states = [[1280, 720, [['#step=36', 36], ['#step=155', 155], [popped, 42], ['#step=41', 41]]],
      [390, 844, [['#step=36', 36], ['#' + new URLSearchParams({ script: long, step: '150' }), 150], [popped, 42]]]];
    for (const [width, height, [[first], ...more]] of states) {
      const { page, seen } = await open(browser, first, { width, height });
      for (const [hash, n] of [[first], ...more]) {
        if (n !== undefined) await follow(page, hash, `Step ${n} of `);
        assert.deepEqual(await axeFinds(page), [], `${hash.slice(0, 40)} at ${width}px`);
      }
      assertStayedHome(seen);
      await release(page);
    }
  });

  test('is readable at phone width', async () => {
    const { page, seen } = await open(browser, '#step=36', { width: 390, height: 844 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow}px wider than the screen`);
    assertStayedHome(seen);
  });

  test('focus never drops to the body, and after Run the arrow keys step at once', async () => {
    // A stepping control (or predict mode's button) pressed into disabling
    // itself hands focus on.
    // The demonstration's cases followed as links in one page; predict mode
    // from a page of its own.
    const demo = await open(browser, '#step=0');
    for (const [hash, button] of [['#step=1', '#back'], ['#step=1', '#first'], ['#step=154', '#last'], ['#step=154', '#forward'],
      ['#predict&step=154', '#predict [name=check]']]) {
      const predicting = hash.startsWith('#predict');
      const { page, seen } = predicting ? await open(browser, hash) : demo;
      if (!predicting) await follow(page, hash, `Step ${hash.slice(6)} of `);
      await focus(page, button);
      await page.keyboard.press('Enter');
      assert.ok(await disabled(page, button), `${button} at ${hash} is disabled`);
      const now = await focused(page);
      assert.match(now, /^(first|back|play|forward|last)$/, `${button} at ${hash}: focus on ${now}`);
      await page.keyboard.press('ArrowLeft');  // the page's keys still work
      assert.match(await where(page), /^Step (0|154) /);
      assertStayedHome(seen);
      if (predicting) await release(page);
    }
    await release(demo.page);
    const { page, seen } = await open(browser, '#step=5');
    await fill(page, '#editor', 'push_back 1..30\n');
    await focus(page, '#run');
    await page.keyboard.press('Enter');
    // Once the run's steps are in (a key pressed before they arrive asks
    // for a step still to come), the keys step with no move of focus.
    await until(page, () => document.body.dataset.running === undefined);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await until(page, () => document.querySelector('#where').textContent.startsWith('Step 2 of 30'));
    assert.match(await focused(page), /^(forward|controls)$/);
    // Every focusable region shows a ring of 2 px or more at 3:1 against
    // what is around it, the dark output panes too.
    const regions = ['#listing [tabindex="0"]', '[data-store="list"] .output', '#controls', '.script-editor summary', '#legend summary', '#editor', '#seek',
      '#stage-jump', 'button[data-jump="added"][data-dir="next"]'];
    for (const selector of regions) {
      await focus(page, selector);
      const ring = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        let around = e.parentElement;
        while (around && getComputedStyle(around).backgroundColor === 'rgba(0, 0, 0, 0)') around = around.parentElement;
        return { visible: e.matches(':focus-visible'), style: style.outlineStyle, width: parseFloat(style.outlineWidth),
          color: style.outlineColor, around: around ? getComputedStyle(around).backgroundColor : 'rgb(255, 255, 255)' };
      });
      assert.ok(ring.visible && ring.style !== 'none' && ring.width >= 2, `${selector}: ${JSON.stringify(ring)}`);
      assert.ok(contrast(ring.color, ring.around) >= 3, `${selector}: ${ring.color} on ${ring.around}`);
    }
    assertStayedHome(seen);
  });

  test('the live region says each step once, with its costs, and about once a second during play', async () => {
    const { page, seen } = await open(browser, '#step=49');
    await page.evaluate(() => {
      window.said = [];
      const region = document.querySelector('#announce');
      new MutationObserver(() => window.said.push([performance.now(), region.textContent]))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
    const said = await page.evaluate(() => window.said.map(([, text]) => text));
    assert.equal(said.length, 3, said.join('\n'));
    assert.match(said[0], /^Step 50 of 155: get 26 /);
    // The cost of every store, side by side: the list's walk, the queue's
    // copies (R says their sentences: web/tests/words.test.mjs).
    assert.match(said[0], /list 3 links, queue 10 copies, ring 1 index\.$/);
    // The panel says head, tail, the slot read and the counters changed in words.
    assert.match(await text(page, '[data-described="list"]'), /^head: block 0, slot 5; tail: block 4, slot 0\. read 13 at block 3, slot 3\./);
    // Sixty steps played, two seconds at 30 steps a second and longer on
    // a busy machine: the announcements are counted against the play's own
    // span on the page's clock, from the press of play to that of pause,
    // which also says the step it stopped at.
    await choose(page, '#speed', '30');
    await page.evaluate(() => {
      window.said = [];
      window.pressed = [];
      document.querySelector('#play').addEventListener('click', () => window.pressed.push(performance.now()));
    });
    await click(page, '#play');
    await until(page, () => Number(document.querySelector('#seek').value) >= 52 + 60);
    await click(page, '#play');
    const { played, span } = await page.evaluate(() => ({
      played: window.said.map(([at]) => at), span: window.pressed[1] - window.pressed[0],
    }));
    assert.ok(played.length >= 2, `${played.length} announcements in ${span.toFixed(0)} ms of play`);
    assert.ok(played.length <= 2 + Math.floor(span / 900), `${played.length} announcements in ${span.toFixed(0)} ms of play`);
    for (let i = 1; i < played.length - 1; i++) assert.ok(played[i] - played[i - 1] >= 900, 'announced faster than once a second');
    assertStayedHome(seen);
  });

  test('at 390 by 844 the stepping controls stay on screen while stepping, and a store picked is near them', async () => {
    const { page, seen } = await open(browser, '#step=36', { width: 390, height: 844 });
    await click(page, '[data-tab="ring"]');
    // Its output, below its blocks (its sentence is at its top).
    await one(page, '[data-store="ring"] .output', (node) => node.scrollIntoView({ block: 'center', behavior: 'instant' }));
    await click(page, '#forward');
    assert.match(await where(page), /^Step 37 /);
    for (const id of ['#back', '#forward', '#play']) {
      const box = await bounds(page, id);
      assert.ok(box.y >= 0 && box.y + box.height <= 844, `${id} at y ${box.y}`);
    }
    assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page scrolled down to the ring store');
    // One store picked by its tab: its sentence is within two screens of
    // the top.
    for (const store of ['list', 'queue', 'ring']) {
      await page.evaluate(() => window.scrollTo(0, 0));
      await click(page, `[data-tab="${store}"]`);
      assert.equal(await all(page, '[data-store]', (panels) => panels.filter((panel) => panel.getClientRects().length > 0).length), 1);
      const note = await bounds(page, `[data-store="${store}"] .note`);
      assert.ok(note.y + note.height <= 2 * 844, `the ${store} store's sentence ends at y ${note.y + note.height}`);
    }
    assertStayedHome(seen);
  });

  test('predict mode, from a link: a right and a wrong guess marked with the reason, the score kept, by keyboard, at both widths', async () => {
    for (const viewport of [{ width: 1280, height: 720 }, { width: 390, height: 844 }]) {
      const { page, seen } = await open(browser, '#predict&step=49', viewport);
      assert.ok(await shown(page, '#predict'));
      assert.equal(await attr(page, '#predict-mode', 'aria-pressed'), 'true');
      assert.match(await text(page, '#predict .question'), /^Predict step 50: get 26$/);
      // Step 50, get 26, in the list store: its sentence says block 3,
      // slot 1, 3 links walked.
      const form = '#predict form';
      await choose(page, `${form} [name=store]`, 'list');
      await fill(page, `${form} [name=block]`, '3');
      await fill(page, `${form} [name=slot]`, '1');
      await fill(page, `${form} [name=moved]`, '3');
      await page.keyboard.press('Enter');  // in a field, Enter shows the step
      await until(page, () => document.querySelector('#where').textContent.startsWith('Step 50 '));
      assert.equal(await count(page, '#predict .marks .right'), 3);
      assert.match(await text(page, '#predict .marks .reason'), /list store\): position 26 is .* block 3, slot 1; the list walks 3 links/);
      assert.match(await text(page, '#predict .score'), /3 of 3/);
      assert.match(await text(page, '#predict [role=status]'), /^Step 50, list store: 3 of 3 right/);
      // Step 51 in the queue store: the same walk is 10 block copies there.
      // Each step's guesses start empty.
      assert.equal(await value(page, `${form} [name=block]`), '');
      await choose(page, `${form} [name=store]`, 'queue');
      await fill(page, `${form} [name=block]`, '3');
      await fill(page, `${form} [name=slot]`, '2');
      await fill(page, `${form} [name=moved]`, '3');
      await focus(page, `${form} [name=check]`);
      await page.keyboard.press('Enter');
      await until(page, () => document.querySelector('#where').textContent.startsWith('Step 51 '));
      assert.match(await text(page, '#predict .marks .wrong'), /blocks walked or block copies: you said 3, it was 10/);
      assert.equal(await count(page, '#predict .marks .right'), 2);
      assert.match(await text(page, '#predict .score'), /5 of 6/);
      assert.deepEqual(await axeFinds(page), [], `predict mode at ${viewport.width}px`);
      await page.waitForURL(/#predict&step=51$/);
      assertStayedHome(seen);
      await release(page);
    }
  });

  test('axe-core finds no violations after Run, with refused lines, and with focus handed on', async () => {
    const { page, seen } = await open(browser, '#step=1', { width: 390, height: 844 });
    await fill(page, '#editor', 'push_back 1..3\npop_front 9\nback\n');
    await click(page, '#run');
    await until(page, () => document.body.dataset.ready && document.body.dataset.running === undefined);
    await page.keyboard.press('End');
    assert.deepEqual(await axeFinds(page), []);
    assertStayedHome(seen);
  });
});
