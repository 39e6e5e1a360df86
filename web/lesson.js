// A lesson played on the page: each step's slide (its title and caption),
// the questions asked before a step, held there until they are answered,
// their marks with the engine's answers and sentences, and the summary and
// score at the end. The answers come with the trace (explore_lesson_stream
// reads them from the steps); nothing here computes one. Scoring is the
// scorebook's: each question once, at its first answer; passed unanswered
// (a link or the slider past it), forfeited.

import { count, download, el } from './dom.js';
import { costWords, describeState, explainBlocks, explainMoved, explainReach } from './predict.js';
import { Scorebook, textKey, toCsv } from './scorebook.js';

const REACH = ['block', 'slot', 'row_slot', 'pointer_slot'];
const MOVED = ['blocks_walked', 'block_copies'];
const OUTCOME = { right: '\u2714 right', wrong: '\u2716 wrong', forfeited: '\u2013 forfeited' };

export class Lesson {
  // `page`: model, n, length, running, script, own, names, go(n),
  // chooseStore(name), say(text); `box`: the lesson's section; `storage`:
  // where answers are kept, or null.
  constructor(page, box, storage) {
    this.page = page;
    this.box = box;
    this.storage = storage;
    this.on = false;
    this.book = null;
    this.model = null;    // the model the index is of
    this.all = [];        // every question so far, in step order: {id, step, q}
    this.byStep = new Map();
    this.asking = null;   // the question the form is drawn for
    this.published = '';  // the score last published
    this.part = (name) => box.querySelector(`.${name}`);
    this.part('question').addEventListener('submit', (event) => {
      event.preventDefault();
      this.check();
    });
  }

  // A lesson's text is known: its answers are those kept under its text.
  start(text) {
    this.on = true;
    this.box.hidden = false;
    this.book = new Scorebook(this.storage, `deque-explorer-lesson-${textKey(text)}`);
    this.model = null;
    this.asking = null;
    this.published = '';
  }

  stop() {
    this.on = false;
    this.box.hidden = true;
    this.book = null;
  }

  // The questions of the steps in so far, indexed once each.
  index() {
    const { model } = this.page;
    if (model !== this.model) {
      this.model = model;
      this.all = [];
      this.byStep = new Map();
      this.scanned = 0;
    }
    if (!model) return;
    for (; this.scanned < model.length; this.scanned++) {
      const step = this.scanned + 1;
      const qs = (model.step(step).questions ?? []).map((q) => ({ id: `line ${q.line}`, step, q }));
      if (qs.length > 0) { this.byStep.set(step, qs); this.all.push(...qs); }
    }
  }

  open(step) { return (this.byStep.get(step) ?? []).filter(({ id }) => !this.book.has(id)); }
  get holding() { return this.on && this.book !== null && this.open(this.page.n + 1).length > 0; }

  // The step the page may go to when asked for step n: up to the first
  // step with a question not answered, or, `forced` (the address, the
  // slider), n itself, its questions passed forfeited.
  gate(n, forced) {
    if (!this.on || !this.book) return n;
    this.index();
    for (const { id, step, q } of this.all) {
      if (step > n) break;
      if (this.book.has(id)) continue;
      if (!forced) return step - 1;
      this.book.forfeit(id, 1, JSON.stringify(this.answerOf(q)));
    }
    this.publish();
    return n;
  }

  // Forward was asked for and held: focus goes to the question.
  held() {
    this.part('fields').querySelector('input')?.focus();
    this.page.say(`Answer the question to go on. ${this.part('ask').textContent}`);
  }

  answerOf(q) { return q.store === 'all' ? q.answers : q.answer; }
  stores(q) { return q.store === 'all' ? this.page.model.names : [q.store]; }
  said(q, value) {
    if (value === null || value === undefined || value === '') return 'no answer';
    if (typeof value === 'string') value = JSON.parse(value);
    return q.store === 'all' ? this.stores(q).map((s) => `${s} ${value[s]}`).join(', ') : String(value);
  }
  // The question with its store, unless its words name it.
  asks(q) {
    const store = q.store === 'all' ? 'each store' : `${q.store} store`;
    return q.ask.includes(store) ? q.ask : `${q.ask} (${q.store === 'all' ? store : `the ${store}`})`;
  }

  // Why store `name`'s answer to q was what it was, from the step's parts,
  // then the engine's sentence for the step.
  explain(q, step, name) {
    const { model } = this.page;
    const record = model.record(step, name);
    const answer = q.store === 'all' ? q.answers[name] : q.answer;
    let parts;
    if (REACH.includes(q.about)) {
      parts = explainReach(model, step, name) + (q.about === 'pointer_slot' ? `; its pointer is in slot ${answer}` : '');
    } else if (MOVED.includes(q.about)) parts = `it was ${explainMoved(model, step, name, answer)}`;
    else if (q.about === 'blocks_added' || q.about === 'blocks_discarded') parts = explainBlocks(model, step, name);
    else if (q.about.startsWith('pointer')) parts = costWords(record);
    else parts = describeState(model, step, name);
    return `The ${name} store: ${parts.replace(/\.$/, '')}. Why: ${model.note(record)}.`;
  }

  // The mark of an answered question: its class, its words, and for a
  // wrong or forfeited one, why each store's answer was what it was.
  mark({ id, step, q }) {
    const item = this.book.get(id);
    const answer = this.answerOf(q);
    const given = item.given === '' ? null : JSON.parse(item.given);
    const wrong = this.stores(q).filter((s) => given === null ||
      (q.store === 'all' ? given[s] !== answer[s] : given !== answer));
    const head = `${OUTCOME[item.outcome]}: ${this.asks(q)}`;
    if (item.outcome === 'right') return [item.outcome, `${head} ${this.said(q, answer)}.`, []];
    return [item.outcome, `${head} ${item.outcome === 'forfeited' ? 'You went past it without an answer' : `You said ${this.said(q, given)}`}; ` +
      `it was ${this.said(q, answer)}.`, wrong.map((s) => this.explain(q, step, s))];
  }

  draw() {
    if (!this.on) return;
    this.index();
    const { model, n, length } = this.page;
    const open = this.open(n + 1);
    // The slide: the latest title at or before the step, and its own
    // caption; while its questions are asked, the coming step's.
    const at = open.length > 0 ? n + 1 : n;
    const step = model?.step(at);
    let title = '';
    for (let k = at; k > 0 && !title; k--) title = model.step(k).title ?? '';
    // Steps before the first title are the lesson's own (an empty heading
    // would be read as nothing).
    this.part('slide-title').textContent = title || 'The lesson';
    this.part('caption').textContent = step?.caption ?? (at === 0 && model
      ? `${this.all.length === 0 ? 'No questions so far' : `${this.all.length} questions`}: next \u25b6 starts it.` : '');
    const form = this.part('question');
    form.hidden = open.length === 0;
    document.body.toggleAttribute('data-holding', open.length > 0);
    if (open.length > 0 && this.asking !== open[0]) this.ask(open[0]);
    if (open.length === 0) this.asking = null;
    // Marks of the questions of the step to come and of the step shown.
    const marked = [...(this.byStep.get(n) ?? []), ...(this.byStep.get(n + 1) ?? [])].filter(({ id }) => this.book.has(id));
    this.part('marks').replaceChildren(...marked.map((entry) => {
      const [cls, words, why] = this.mark(entry);
      const item = el('li', { class: cls }, words);
      if (why.length > 0) {
        const list = el('ul', { class: 'why' });
        list.append(...why.map((line) => el('li', {}, line)));
        item.append(list);
      }
      return item;
    }));
    const { right, asked, total } = this.score();
    this.part('score').textContent = `Score: ${right} right of ${asked} asked; ${total} ${total === 1 ? 'question' : 'questions'} in the lesson` +
      (this.page.running ? ' so far' : '') + '.';
    this.part('not-kept').hidden = this.book.kept;
    const summary = this.part('summary');
    summary.hidden = !(model && n === length && !this.page.running && this.all.length > 0);
    if (!summary.hidden) this.drawSummary();
    this.publish();
  }

  // The form for question `entry`, empty: a number a store asked, or a
  // choice a store; the store named in its words.
  ask(entry) {
    this.asking = entry;
    const { q, step } = entry;
    if (q.store !== 'all') this.page.chooseStore(q.store);
    const op = this.page.model.step(step).operation;
    const of = this.byStep.get(step);
    const which = of.length > 1 ? `question ${of.indexOf(entry) + 1} of ${of.length}, ` : '';
    this.part('ask').textContent = `Before step ${count(step)}, ${op} (${which}${q.store === 'all' ? 'each store' : `the ${q.store} store`}): ${q.ask}`;
    const fields = this.part('fields');
    fields.replaceChildren(...this.stores(q).map((name) => {
      const label = `the ${name} store`;
      if (!q.choices) {
        const wrap = el('label', {}, `${label} `);
        wrap.append(el('input', { name, type: 'number', step: '1', inputmode: 'numeric', autocomplete: 'off' }));
        return wrap;
      }
      const set = el('fieldset');
      set.append(el('legend', {}, label));
      for (const choice of q.choices) {
        const option = el('label');
        option.append(el('input', { type: 'radio', name, value: String(choice) }), ` ${choice}`);
        set.append(option);
      }
      return set;
    }));
    this.part('problem').textContent = '';
  }

  // Marks the open question's answer; once a step's questions are all
  // answered, shows the step.
  check() {
    const entry = this.asking;
    if (!entry || this.book.has(entry.id)) return;
    const { q, step } = entry;
    const form = this.part('question');
    const given = {};
    for (const name of this.stores(q)) {
      const field = form.elements[name];
      const text = (field.value ?? '').trim();
      if (!/^-?[0-9]+$/.test(text)) {
        const problem = q.choices ? `Choose an answer for the ${name} store.` : `Give a whole number for the ${name} store.`;
        this.part('problem').textContent = problem;
        (field.length ? field[0] : field).focus();
        return;
      }
      given[name] = Number(text);
    }
    const value = q.store === 'all' ? given : given[q.store];
    const answer = this.answerOf(q);
    const right = this.stores(q).every((s) => given[s] === (q.store === 'all' ? answer[s] : answer));
    this.book.answer(entry.id, right ? 1 : 0, 1, JSON.stringify(value), JSON.stringify(answer));
    const [, words, why] = this.mark(entry);
    const { right: r, asked, total } = this.score();
    const next = this.open(step).length === 0;
    this.page.say(`${[words, ...why].join(' ')} Score: ${r} of ${asked}, ${total} questions.${next ? '' : ' Next question.'}`);
    this.asking = null;
    if (next) {
      this.page.go(step);
      this.page.nav.focusSteps();
    } else {
      this.page.draw();
      this.part('fields').querySelector('input')?.focus();
    }
  }

  score() { return this.book ? this.book.tally(this.all.map(({ id }) => id)) : { right: 0, asked: 0, total: 0, finished: false }; }

  // Published for whoever listens (an LMS adapter, say): a 'lesson-score'
  // event on document whenever the score changes, and once the lesson's
  // last question is answered or forfeited, with detail {right, asked,
  // total, finished}: questions answered right; answered or forfeited;
  // in the lesson; and whether every one is answered or forfeited.
  // Not before the lesson's run has ended, as its total is not known.
  publish() {
    if (!this.on || this.page.running || !this.page.model) return;
    const detail = this.score();
    const key = JSON.stringify(detail);
    if (key === this.published) return;
    this.published = key;
    document.dispatchEvent(new CustomEvent('lesson-score', { detail }));
  }

  rows() {
    return this.all.map((entry) => {
      const { id, q } = entry;
      const item = this.book.get(id);
      return { line: q.line, store: q.store, about: q.about, ask: q.ask, given: item && item.given !== '' ? this.said(q, item.given) : '',
        answer: this.said(q, this.answerOf(q)), outcome: item ? item.outcome : 'not asked' };
    });
  }

  drawSummary() {
    const rows = this.rows();
    const { right, asked, total } = this.score();
    const table = this.part('summary-table');
    const head = el('tr');
    for (const h of ['line', 'question', 'your answer', 'the answer', 'outcome']) head.append(el('th', { scope: 'col' }, h));
    table.replaceChildren(el('caption', {}, `Every question: ${right} right of ${total} (${asked} asked)`), head, ...rows.map((r, i) => {
      const tr = el('tr', { class: r.outcome });
      for (const text of [r.line, this.asks(this.all[i].q), r.given || '\u2013', r.answer, r.outcome]) tr.append(el('td', {}, String(text)));
      return tr;
    }));
  }

  results(kind) {
    const rows = this.rows();
    const score = this.score();
    if (kind === 'json') return JSON.stringify({ score, questions: rows }, null, 1) + '\n';
    return toCsv([['line', 'store', 'question word', 'question', 'answer given', 'right answer', 'outcome'],
      ...rows.map((r) => [r.line, r.store, r.about, r.ask, r.given, r.answer, r.outcome]),
      ['score', '', '', `${score.right} right of ${score.total}`, `${score.asked} asked`, '', score.finished ? 'finished' : 'not finished']]);
  }

  exportResults(kind) {
    const name = `lesson-results.${kind}`;
    download(name, this.results(kind), kind === 'json' ? 'application/json' : 'text/csv');
    this.page.say(`The results are saved as ${name}.`);
  }

  // Clears this lesson's answers and goes back to its start.
  again() {
    this.book.clear();
    this.asking = null;
    this.published = '';
    this.page.go(0);
    // Focus to the stepping controls: left on this button, Enter would
    // clear the lesson again.
    this.page.nav.focusSteps();
    this.page.say('Your answers to this lesson are cleared: it starts again at step 0.');
  }
}
