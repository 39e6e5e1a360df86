// Lessons played on the page (#lesson, #lesson=TEXT) and predict mode's
// scoring: the built-in lesson played to its end by keyboard, its right
// answers read from the page's own engine (never written here); forward
// held before a question; farming, peeking and jumping scoring nothing;
// what would show an answer put away while a question is open; the score
// kept across a reload for that lesson only; the results exported; a
// refused lesson line; axe-core in the new states.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { callEngine } from '../node-engine.mjs';
import { parseCsv } from './csv.mjs';
import { pageEngine } from './page-engine.mjs';
import { assertStayedHome, axeFinds, browser, focused, open, release, text, until, usingBrowser, where, attr, choose, click, count, fill, ready, focus, shown, texts, value as valueOf, all } from './page-helpers.mjs';

usingBrowser();

// The lesson's steps that ran, from the page's engine, and its questions
// with the step each asks about.
async function lessonQuestions(lesson) {
  const { streamed } = callEngine(await pageEngine(), 'explore_lesson_stream', lesson);
  const steps = streamed.trimEnd().split('\n').slice(1).map((line) => JSON.parse(line)).filter((s) => s.error === undefined);
  return { length: steps.length, questions: steps.flatMap((s, i) => (s.questions ?? []).map((q) => ({ step: i + 1, q }))) };
}
const demoLesson = async () => (await pageEngine()).instance.ccall('explore_demo_lesson', 'string', [], []);

const STORES = ['list', 'queue', 'ring'];
const value = (q, store) => (q.store === 'all' ? q.answers[store] : q.answer);
// A wrong answer to q: off by one for every store asked, or another choice.
const wrongFor = (q, store) => (q.choices ? q.choices.find((c) => c !== value(q, store)) : value(q, store) + 1);

// Answers the open question by keyboard: a number typed in each field, or
// Space on each store's choice, then Enter on Check.
async function answer(page, q, pick = value) {
  for (const store of q.store === 'all' ? STORES : [q.store]) {
    const v = pick(q, store);
    if (q.choices) {
      await focus(page, `#lesson form input[name="${store}"][value="${v}"]`);
      await page.keyboard.press('Space');
    } else {
      await focus(page, `#lesson form input[name="${store}"]`);
      await page.keyboard.type(String(v));
    }
  }
  await focus(page, '#lesson form button[type=submit]');
  await page.keyboard.press('Enter');
}

const atStep = (page, n) => until(page, (k) => document.querySelector('#where').textContent.startsWith(`Step ${k} of`), n);
const score = (page) => text(page, '#lesson .score');
const hash = (lesson, step) => `#${new URLSearchParams({ lesson, step: String(step) })}`;

// Four questions on three steps; a question's own words with a comma and quotes.
const SMALL = `## Fill
# Ten elements fill block 0.
push_back 0..9
## A block is added
# The next element finds no free slot after the last.
#? blocks_added all
#? tail_pos list 0 1 9: Which slot of the new last block does it take?
push_back 10
#? block_copies queue
get 10
#? len list: How many, "really", are there?
push_back 11
`;

describe('a lesson on the page', () => {
  test('the built-in lesson at #lesson, played to its end by keyboard: every question asked before its step, all right, the score published', async () => {
    const { questions, length } = await lessonQuestions(await demoLesson());
    assert.ok(questions.length >= 10, 'the built-in lesson asks questions');
    const { page, seen } = await open(browser, '#lesson');
    await page.evaluate(() => {
      window.scores = [];
      document.addEventListener('lesson-score', (event) => window.scores.push(event.detail));
    });
    assert.match(await where(page), new RegExp(`^Step 0 of ${length}`));
    assert.equal(await text(page, '#lesson h2'), 'The lesson');
    await focus(page, '#forward');
    let i = 0;
    for (let n = 0; n < length; n++) {
      await page.keyboard.press('ArrowRight');
      if (questions[i]?.step !== n + 1) { await atStep(page, n + 1); continue; }
      // Held before the step: focus goes to the question, the step stays.
      await until(page, () => document.activeElement?.closest('#lesson form'));
      assert.match(await where(page), new RegExp(`^Step ${n} of`));
      assert.match(await text(page, '#announce'), /Answer the question to go on/);
      assert.ok(!(await shown(page, '.chart')), 'the chart is put away while a question is open');
      while (questions[i]?.step === n + 1) {
        const { q } = questions[i];
        assert.ok((await text(page, '#lesson-ask')).endsWith(q.ask), `question ${i}: ${q.ask}`);
        // Each question's fields start empty.
        assert.equal(await all(page, '#lesson form input[type=number]', (fields) => fields.filter((field) => field.value !== '').length), 0);
        assert.equal(await count(page, '#lesson form input:checked'), 0);
        await answer(page, q);
        i++;
      }
      await atStep(page, n + 1);
      // On the stepping controls: next, or at the last step the nearest enabled.
      assert.equal(await focused(page), n + 1 === length ? 'play' : 'forward', 'focus is back on the steps');
      const nextAsks = questions[i]?.step === n + 2;
      assert.equal(await shown(page, '.chart'), !nextAsks, 'the chart is back unless the next step asks too');
    }
    assert.equal(i, questions.length);
    assert.ok(await shown(page, '#lesson .summary'), 'the summary at the end');
    assert.equal(await count(page, '#lesson .summary tr.right'), questions.length);
    assert.match(await score(page), new RegExp(`^Score: ${questions.length} right of ${questions.length} asked; ${questions.length} questions`));
    const scores = await page.evaluate(() => window.scores);
    assert.deepEqual(scores.at(-1), { right: questions.length, asked: questions.length, total: questions.length, finished: true });
    assert.ok(scores.every((s, k) => k === 0 || s.asked >= scores[k - 1].asked), 'the score only grows');
    assert.deepEqual(await axeFinds(page), [], 'the summary');
    assertStayedHome(seen);
  });

  test('forward is held before a question: next, End, play, a move, a listing line; said, and the chart and jumps put away', async () => {
    const { page, seen } = await open(browser, hash(SMALL, 10));
    assert.match(await where(page), /^Step 10 of 13/);
    assert.ok(await shown(page, '#lesson form'));
    assert.ok(!(await shown(page, '.chart')));
    assert.ok(!(await shown(page, '.jumps')));
    assert.ok(!(await shown(page, '#export')), 'no pictures of steps to come');
    assert.equal(await text(page, '#lesson h2'), 'A block is added', "the coming step's slide");
    assert.match(await text(page, '#lesson .caption'), /no free slot after the last/);
    assert.match(await text(page, '#lesson form'), /the next step waits for your answer/);
    for (const act of [() => click(page, '#forward'), () => click(page, '#last'), () => click(page, '#move-next'),
      () => click(page, '#listing [data-line="10"]'), async () => { await focus(page, '#forward'); await page.keyboard.press('End'); }]) {
      await page.evaluate(() => { document.querySelector('#announce').textContent = ''; });
      await act();
      await until(page, () => document.querySelector('#announce').textContent.includes('Answer the question to go on'));
      assert.match(await where(page), /^Step 10 of 13/);
    }
    await click(page, '#play');
    await page.waitForTimeout(1200);
    assert.match(await where(page), /^Step 10 of 13/);
    assert.equal(await text(page, '#play'), 'play', 'play stops at the question');
    assert.deepEqual(await axeFinds(page), [], 'a question open');
    assertStayedHome(seen);
  });

  test('farming, peeking and jumping score nothing; a wrong answer is explained from its parts; a reload keeps the score, for that lesson only', async () => {
    const { questions } = await lessonQuestions(SMALL);
    assert.equal(questions.length, 4);
    const { page, seen } = await open(browser, hash(SMALL, 10));
    await answer(page, questions[0].q, wrongFor);  // blocks_added all: said 2 each
    await answer(page, questions[1].q);
    await atStep(page, 11);
    const wrong = await text(page, '#lesson .marks .wrong');
    assert.match(wrong, /You said list 2, queue 2, ring 2; it was list 1, queue 1, ring 1/);
    assert.match(wrong, /\.\s*The list store: a block was added at the back\. Why: tail_pos was 9/);
    assert.match(await score(page), /^Score: 1 right of 2 asked; 4 questions/);
    assert.deepEqual(await axeFinds(page), [], 'a wrong answer explained');
    // Farming: back to the question's step ten times; it is never asked again.
    for (let k = 0; k < 10; k++) {
      await page.keyboard.press('ArrowLeft');
      await atStep(page, 10);
      assert.ok(!(await shown(page, '#lesson form')), 'an answered question is not asked again');
      assert.equal(await count(page, '#lesson .marks > li'), 2, 'its marks are shown');
      await page.keyboard.press('ArrowRight');
      await atStep(page, 11);
    }
    assert.match(await score(page), /^Score: 1 right of 2 asked/);
    // Peeking: the slider past the open question forfeits it.
    assert.ok(await shown(page, '#lesson form'));
    await fill(page, '#seek', '12');
    await atStep(page, 12);
    await page.keyboard.press('ArrowLeft');
    await atStep(page, 11);
    assert.ok(!(await shown(page, '#lesson form')), 'a peeked question is not asked again');
    assert.match(await text(page, '#lesson .marks .forfeited'), /forfeited: How many block copies .*You went past it without an answer; it was 4\.\s*The queue store: it was 4 = 2 blocks, each copied out/);
    assert.match(await score(page), /^Score: 1 right of 3 asked/);
    // Jumping: the address past the last question.
    await page.evaluate((h) => { location.hash = h; }, hash(SMALL, 13));
    await atStep(page, 13);
    assert.match(await score(page), /^Score: 1 right of 4 asked; 4 questions/);
    assert.deepEqual(await texts(page, '#lesson .summary td:last-child'), ['wrong', 'right', 'forfeited', 'forfeited']);
    // The score survives a reload, and is this lesson's only.
    await page.reload();
    await ready(page);
    await atStep(page, 13);
    assert.match(await score(page), /^Score: 1 right of 4 asked/);
    await page.evaluate((h) => { location.hash = h; }, hash(SMALL.replace('Fill', 'Filling'), 0));
    await atStep(page, 0);
    await until(page, () => document.querySelector('#lesson .score').textContent.startsWith('Score: 0 right of 0 asked; 4'));
    await page.goBack();
    await atStep(page, 13);
    assert.match(await score(page), /^Score: 1 right of 4 asked/);
    // Starting again clears it, and says so; focus leaves the button, and
    // the page's keys step from there.
    await focus(page, '[data-lesson=again]');
    await page.keyboard.press('Enter');
    await atStep(page, 0);
    assert.match(await score(page), /^Score: 0 right of 0 asked/);
    assert.match(await text(page, '#announce'), /cleared/);
    assert.notEqual(await page.evaluate(() => document.activeElement?.dataset.lesson), 'again');
    await focus(page, '[data-lesson=csv]');
    await page.keyboard.press('ArrowRight');
    await atStep(page, 1);
    assertStayedHome(seen);
  });

  test('the results export as CSV and JSON: every question, its outcome and the score', async () => {
    const { questions } = await lessonQuestions(SMALL);
    const { page, seen } = await open(browser, hash(SMALL, 10));
    await answer(page, questions[0].q);
    await answer(page, questions[1].q, wrongFor);
    await page.evaluate((h) => { location.hash = h; }, hash(SMALL, 13));
    await atStep(page, 13);
    const saved = async (kind) => {
      const [file] = await Promise.all([page.waitForEvent('download'), click(page, `[data-lesson=${kind}]`)]);
      assert.equal(file.suggestedFilename(), `lesson-results.${kind}`);
      return readFileSync(await file.path(), 'utf8');
    };
    const csv = parseCsv(await saved('csv'));
    assert.deepEqual(csv[0], ['line', 'store', 'question word', 'question', 'answer given', 'right answer', 'outcome']);
    assert.deepEqual(csv.slice(1, -1).map((r) => [r[0], r[1], r[2], r[6]]),
      [['6', 'all', 'blocks_added', 'right'], ['7', 'list', 'tail_pos', 'wrong'], ['9', 'queue', 'block_copies', 'forfeited'], ['11', 'list', 'len', 'forfeited']]);
    assert.deepEqual(csv[2].slice(3, 6), ['Which slot of the new last block does it take?', '1', '0']);
    assert.equal(csv[4][3], 'How many, "really", are there?', 'a comma and quotes survive');
    assert.deepEqual(csv.at(-1).slice(0, 5), ['score', '', '', '1 right of 4', '4 asked']);
    const json = JSON.parse(await saved('json'));
    assert.deepEqual(json.score, { right: 1, asked: 4, total: 4, finished: true });
    assert.deepEqual(json.questions.map((r) => r.outcome), ['right', 'wrong', 'forfeited', 'forfeited']);
    assert.equal(json.questions[0].given, 'list 1, queue 1, ring 1');
    assertStayedHome(seen);
  });

  test('a lesson from a file, from the editor, saved and linked; its slide announced; the link written as it plays', async () => {
    const { page, seen } = await open(browser, '');
    await page.locator('#open-lesson').setInputFiles({ name: 'small.lesson', mimeType: 'text/plain', buffer: Buffer.from(SMALL) });
    await until(page, () => document.querySelector('#lesson h2')?.textContent === 'The lesson' && document.body.dataset.running === undefined);
    assert.equal(await valueOf(page, '#editor'), SMALL, 'its text in the editor');
    assert.ok(!(await shown(page, '#predict-mode')), 'no predict mode in a lesson');
    await focus(page, '#forward');
    await page.keyboard.press('ArrowRight');
    await atStep(page, 1);
    await until(page, () => document.querySelector('#announce').textContent.startsWith('Fill. Ten elements fill block 0. Step 1 of 13'));
    await page.waitForURL((url) => new URLSearchParams(url.hash.slice(1)).get('lesson') === SMALL);
    const [file] = await Promise.all([page.waitForEvent('download'), click(page, '[data-lesson=save]')]);
    assert.equal(readFileSync(await file.path(), 'utf8'), SMALL);
    await page.evaluate(() => { navigator.clipboard.writeText = async (copied) => { window.copied = copied; }; });
    await click(page, '[data-lesson=link]');
    await until(page, () => window.copied);
    const link = await page.evaluate(() => window.copied);
    assert.equal(new URLSearchParams(link.split('#')[1]).get('lesson'), SMALL);
    assert.match(await text(page, '#announce'), /link to this lesson is copied/);
    // Its text run as a plain script shows every answer: its questions are
    // forfeited, and run as a lesson again they are not asked.
    await click(page, '#run');
    await until(page, () => document.querySelector('#lesson').hidden && document.body.dataset.running === undefined);
    await click(page, '#run-lesson');
    await until(page, () => /^Score: 0 right of 4 asked; 4 questions/.test(document.querySelector('#lesson .score').textContent));
    // The editor's text run as a lesson; the built-in one by its button, linked as #lesson.
    await fill(page, '#editor', 'push_back 1\n#? len all\npush_back 2\n');
    await click(page, '#run-lesson');
    await until(page, () => document.querySelector('#lesson .score').textContent.includes('1 question in the lesson'));
    await click(page, '#demo-lesson');
    await until(page, () => document.querySelector('#lesson .caption').textContent.startsWith('16 questions'));
    await page.waitForURL(/#lesson&step=0$/);
    await click(page, '#demo');
    await until(page, () => document.querySelector('#lesson').hidden && !document.querySelector('#predict-mode').hidden);
    assertStayedHome(seen);
  });

  test('a refused lesson line is shown as a refusal at its line', async () => {
    const { page, seen } = await open(browser, hash('push_back 1\n#? blok list\npush_back 2\n', 2));
    assert.match(await where(page), /^Step 2 of 2: .*line 2 was refused: unknown question "blok"; did you mean "block"\?/);
    assert.match(await text(page, '#status-text'), /1 line was refused/);
    assertStayedHome(seen);
  });

  test('on a phone the question follows its store: the tab and the words name the queue', async () => {
    const { page, seen } = await open(browser, hash(SMALL, 11), { width: 390, height: 844 });
    assert.match(await text(page, '#lesson-ask'), /\(the queue store\): How many block copies/);
    assert.equal(await attr(page, '#store-tabs [data-tab=queue]', 'aria-pressed'), 'true');
    assert.match(await text(page, '#lesson form label'), /^the queue store/);
    assert.ok(await shown(page, '#stores [data-store=queue], #stores .store.chosen'));
    assert.deepEqual(await axeFinds(page), [], 'a question open on a phone');
    assertStayedHome(seen);
  });

  test('where the browser refuses storage (a page opened as a file), the answers are kept in memory, and the page says they are not kept', async () => {
    const { questions } = await lessonQuestions(SMALL);
    const { page, seen } = await open(browser, hash(SMALL, 10), { width: 1280, height: 720 }, (tab) => tab.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    }));
    assert.ok(await shown(page, '#lesson .not-kept'));
    await answer(page, questions[0].q);
    await answer(page, questions[1].q);
    await atStep(page, 11);
    assert.match(await score(page), /^Score: 2 right of 2 asked/);
    assertStayedHome(seen);
    await release(page);
  });
});

describe('predict mode scored fairly', () => {
  test('next then back forfeits the guess; fields start empty each step; the chart is away while a guess is open; the score survives a reload', async () => {
    const { page, seen } = await open(browser, '#predict&step=49');
    assert.ok(!(await shown(page, '.chart')), 'the chart is away while a guess is open');
    await fill(page, '#predict [name=block]', '3');
    await click(page, '#forward');  // shown, unguessed
    await atStep(page, 50);
    assert.equal(await valueOf(page, '#predict [name=block]'), '', 'empty for the next step');
    await click(page, '#back');
    await atStep(page, 49);
    await fill(page, '#predict [name=block]', '3');
    await fill(page, '#predict [name=slot]', '1');
    await fill(page, '#predict [name=moved]', '3');
    await choose(page, '#predict [name=store]', 'list');
    await click(page, '#predict [name=check]');
    await atStep(page, 50);
    assert.equal(await count(page, '#predict .marks .right'), 3, 'marked');
    assert.match(await text(page, '#predict .score'), /^Score: 0 of 3/, 'and not scored: it was shown first');
    assert.match(await text(page, '#predict .marks .again'), /shown before it was guessed/);
    await page.reload();
    await ready(page);
    assert.match(await text(page, '#predict .score'), /^Score: 0 of 3/, 'kept across the reload');
    assertStayedHome(seen);
  });

  test('on a phone the store guessed for follows the store tab', async () => {
    const { page, seen } = await open(browser, '#predict&step=49', { width: 390, height: 844 });
    await click(page, '#store-tabs [data-tab=queue]');
    assert.equal(await valueOf(page, '#predict [name=store]'), 'queue');
    await choose(page, '#predict [name=store]', 'ring');
    assert.equal(await attr(page, '#store-tabs [data-tab=ring]', 'aria-pressed'), 'true');
    assertStayedHome(seen);
  });
});

describe('practice', () => {
  // The practice lesson of a seed, and its one question, from the page's engine.
  const practice = async (seed) => {
    const text = (await pageEngine()).instance.ccall('explore_practice_lesson', 'string', ['number'], [seed]);
    return { text, ...(await lessonQuestions(text)) };
  };

  test('a seed opens on its question; right, skipped and wrong are each counted once, and the tally survives a reload', async () => {
    const first = await practice(7);
    assert.equal(first.questions.length, 1);
    const { step, q } = first.questions[0];
    const { page, seen } = await open(browser, '#practice=7');
    await atStep(page, step - 1);
    assert.equal(await text(page, '#lesson .slide-title'), 'Practice 7');
    assert.equal(await valueOf(page, '#editor'), first.text, 'the lesson shown is the engine\'s');
    assert.match(await text(page, '#lesson-ask'), new RegExp(`Before step ${step}, `));
    await answer(page, q);
    await until(page, () => document.querySelector('#lesson .practice-score').textContent.includes('So far 1 of 1 right'));
    // Farming: back to the question and forward again counts nothing more.
    await page.keyboard.press('ArrowLeft');
    await atStep(page, step - 1);
    await page.keyboard.press('ArrowRight');
    assert.match(await text(page, '#lesson .practice-score'), /So far 1 of 1 right/);
    // The next seed's question, left unanswered for the one after: wrong.
    await click(page, '[data-practice=next]');
    const second = await practice(8);
    await until(page, () => location.hash.startsWith('#practice=8'));
    await atStep(page, second.questions[0].step - 1);
    await click(page, '[data-practice=next]');
    await until(page, () => location.hash.startsWith('#practice=9'));
    await until(page, () => document.querySelector('#lesson .practice-score').textContent.startsWith('Question 8, left unanswered, counts as wrong.'));
    await until(page, () => document.querySelector('#announce').textContent.includes('Question 8, left unanswered, counts as wrong.'));
    const third = await practice(9);
    await atStep(page, third.questions[0].step - 1);
    await answer(page, third.questions[0].q, wrongFor);
    await until(page, () => document.querySelector('#lesson .practice-score').textContent.includes('So far 1 of 3 right'));
    await page.reload();
    await ready(page);
    await until(page, () => document.querySelector('#lesson .practice-score').textContent.includes('So far 1 of 3 right'));
    assert.deepEqual(await axeFinds(page), [], 'practice, answered');
    assertStayedHome(seen);
  });

  test('#practice without a seed, and the button, open a seed of their own, written in the address', async () => {
    const { page, seen } = await open(browser, '#practice');
    await until(page, () => /^#practice=[0-9]+&step=[0-9]+$/.test(location.hash));
    const seed = await page.evaluate(() => Number(new URLSearchParams(location.hash.slice(1)).get('practice')));
    assert.equal(await text(page, '#lesson .slide-title'), `Practice ${seed}`);
    await click(page, '#practise');
    await until(page, (old) => !location.hash.startsWith(`#practice=${old}&`), seed);
    assertStayedHome(seen);
  });
});
