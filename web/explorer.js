// The page: it runs a script in the engine (EngineClient), keeps its trace
// (TraceModel) and shows one step of it in the store panels (StorePanel),
// the listing (ScriptListing) and the controls; Navigation keeps the address
// and the keys. Every step record comes from the C++ engine; nothing here
// knows a rule or a constant of the deque: the block size, the counters,
// the costs and the stores come with the trace, and the page draws what the
// records say.

// First: it keeps the page's own source before anything changes it.
import { keptFields, reportToLms, storesAsked, storesRefusal, wireClass } from './class.js';
import { CostChart } from './cost-chart.js';
import { count, download, el, plural, set } from './dom.js';
import { EngineClient } from './engine-client.js';
import { Lesson } from './lesson.js';
import { Practice, randomSeed } from './practice.js';
import { Pictures } from './export.js';
import { PAGE_LIMITS } from './engine/page-limits.js';
import { movesOf } from './moves.js';
import { DEMO, Navigation, keptStorage } from './navigation.js';
import { Predict, compareCosts, costWords, describeState } from './predict.js';
import { ScriptListing } from './script-listing.js';
import { StorePanel } from './store-panel.js';
import { TraceModel } from './trace-model.js';

// The longest the page spends a frame taking in arriving steps.
const SLICE_MS = 8;
// How long after the first run is in the engine is started unasked.
const WARM_AFTER_MS = 1000;
const $ = (id) => document.getElementById(id);

// Why the page refuses a script whole for its size, or '' when it does not:
// the engine's refusal (explore/page_entry.cpp, page_size_refusal), worded
// the same, against the engine's limits (PAGE_LIMITS, written into the page
// from the engine when it is built). Measuring a script costs little next
// to laying it out.
function sizeRefusal(script) {
  const bytes = new TextEncoder().encode(script).length;
  let lines = script !== '' && !script.endsWith('\n') ? 1 : 0;
  for (let at = script.indexOf('\n'); at >= 0; at = script.indexOf('\n', at + 1)) lines++;
  const over = (n, limit, what) => `${n} ${what}, more than the page's limit (${limit} ${what})`;
  const passed = [];
  if (bytes > PAGE_LIMITS.max_bytes) passed.push(over(bytes, PAGE_LIMITS.max_bytes, 'bytes'));
  if (lines > PAGE_LIMITS.max_lines) passed.push(over(lines, PAGE_LIMITS.max_lines, 'lines'));
  return passed.length === 0 ? '' : `This script has ${passed.join(', and ')}. Nothing was run. ` +
    'The terminal program, deque-explore, takes longer scripts.';
}

class Explorer {
  // `engine()`: a promise of the engine's parts (EngineClient's sources);
  // `demoTrace`: the demonstration's trace as that engine writes it.
  constructor(engine, demoTrace) {
    this.demoTrace = demoTrace;
    // Every store the engine has, from the demonstration's header.
    this.storeNames = JSON.parse(demoTrace.slice(0, demoTrace.indexOf('\n'))).stores.map((store) => store.name);
    this.script = DEMO;     // the script shown
    this.own = false;       // a script of the user's, which goes in the link too
    this.stores = 'all';    // the stores it runs on, as the link names them (stores=)
    this.loaded = false;    // a script has been asked for
    this.cutShort = false;  // its run was cancelled or failed: a link to it runs it again
    this.refusedWhole = false;  // it was refused for its size, before it ran
    this.model = null;      // its trace, from the moment its header comes
    this.panels = [];       // a StorePanel per store of the trace
    this.n = 0;             // the step shown: operations done, 0 before the first
    this.want = 0;          // the step asked for while the run goes on, shown once it arrives
    this.move = null;       // the moves of step n shown: null for all of them, else how many
    this.wantMove = null;   // the moves asked for with `want`
    this.moving = null;     // the moves being played: {n, total, start, period}
    this.frame = 0;         // the frame callback asked for (see nextFrame)
    this.readsDue = false;  // a step or move was drawn: the frame reads the layout after it
    this.lines = 0;         // lines of the script being run
    this.storesHeight = 0;      // the panels' tallest height in this run
    // Trace text received and not yet taken in, oldest first; the end of
    // the run, a function, comes last.
    this.queue = [];
    this.slicePending = false;  // a slice of the queue is to be taken in
    this.firstDrawn = false;    // a step has been drawn since the page opened
    this.listing = new ScriptListing($('listing'));
    this.firstOf = new Map();  // script line -> the step its first operation is (for a refused line, the one before)
    this.chart = new CostChart($('chart'), (n) => this.go(n));
    this.chartTaken = 0;       // when the chart last took steps in, by performance.now()
    this.nav = new Navigation(this, $('speed'));
    this.predict = new Predict(this, $('predict'), keptStorage);
    this.asLesson = false;  // the script is a lesson, run as one
    this.lesson = new Lesson(this, $('lesson'), keptStorage);
    this.practiceSeed = null;  // the practice lesson's seed, when one is shown
    this.practice = new Practice($('lesson').querySelector('.practice'), keptStorage, (seed) => { location.hash = `practice=${seed}`; });
    this.wantForced = false;  // `want` came from the address or the slider
    this.settled = null;      // the step last shown as asked for: {model, n}
    this.pictures = new Pictures(this, $('export'));
    this.described = [];    // a hidden text a panel: its step in words
    this.engine = new EngineClient(() => engine().then(([script, wasm]) => ({ script, wasm, worker: $('worker-source').textContent })), {
      ready: (help) => { $('help').textContent = help; },  // the interpreter's own help
      lessonText: (text) => this.lessonText(text),
      unavailable: () => this.unavailable(),
      trace: (text) => this.arriving(text),
      done: (refusal) => this.arriving(() => this.finished(refusal)),
      failed: (why) => this.arriving(() => this.failed(why)),
    });
  }

  get length() { return this.model ? this.model.length : 0; }
  // Steps are still to come: from the engine, or from the queue.
  get running() { return this.engine.running || this.queue.length > 0; }
  // The step the address names: the one asked for until the page shows it.
  get asked() { return Math.max(this.want, this.n); }
  get askedMove() { return this.want > this.n ? this.wantMove : this.move; }
  // The link asks for other stores than the run's: it is run again.
  get staleStores() { return this.stores !== storesAsked(); }
  // The link's fields that are the layout's (class.js).
  kept() { return keptFields(); }

  // The most moves any store makes at step n.
  moveTotal(n) {
    return !this.model || n <= 0 || n > this.length ? 0
      : Math.max(0, ...this.model.names.map((name) => movesOf(this.model.record(n, name)).length));
  }

  // One move back or forward, past the step's ends into the next or
  // previous step (a step's first move follows the one before's last).
  moveBy(d) {
    const total = this.moveTotal(this.n);
    const at = (this.move ?? total) + d;
    if (at < 0) this.go(this.n - 1);
    else if (at > total) { if (this.n < this.length) this.go(this.n + 1, 1); }
    else this.go(this.n, at);
    // A move asked for is said, as a step is; the step's last is the step.
    if (this.move !== null) $('announce').textContent = $('move-words').textContent;
  }

  // Motion: off by the page's switch or the browser's setting.
  get still() { return document.body.classList.contains('still') || matchMedia('(prefers-reduced-motion: reduce)').matches; }

  // During play, each step's moves in turn over most of its time; `by`
  // steps on (2 when play makes up a tick it missed). The step opens on
  // its first move: its move 0 is the step before's end, already shown.
  playStep(period, by = 1) {
    const moving = !this.still && this.moveTotal(this.n + by) > 1;
    this.go(this.n + by, moving ? 1 : null);
    if (!moving || this.move === null) return;
    this.moving = { n: this.n, total: this.moveTotal(this.n), start: performance.now(), period };
    this.nextFrame();
  }

  // The moves being played, a frame on: the move the time has reached.
  advanceMoves() {
    const { n, total, start, period } = this.moving;
    if (this.n !== n || this.move === null) { this.moving = null; return; }
    const m = Math.min(total, 1 + Math.floor(((performance.now() - start) / (0.8 * period)) * total));
    if (m === this.move) { this.nextFrame(); return; }
    this.move = m >= total ? null : m;
    this.drawPanels();
    if (this.move !== null) this.nextFrame();
    else { this.moving = null; this.nav.follow(); }
  }

  // Ends the moves being played: the step is shown whole.
  finishMoves() {
    if (!this.moving) return;
    this.moving = null;
    this.move = null;
    this.draw();
    this.nav.follow();  // the address drops the move
  }

  // One callback a frame does the frame's work: first what it draws (the
  // moves being played), then what reads the layout (scrolling, the ring's
  // arrows, the panels' kept height), so that the page is laid out once a
  // frame, not once for the reads and again for what is drawn after them.
  nextFrame() {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      if (this.moving) this.advanceMoves();
      if (!this.readsDue) return;
      this.readsDue = false;
      for (const panel of this.panels) { panel.scrollOutput(); panel.drawArrows(); }
      this.listing.scroll();
      // The panels keep the tallest height a step of this run gave them,
      // so that what lies below them stays put while stepping.
      // Rounded up: a fraction of a pixel over the kept height would move
      // what lies below by that fraction, and its rounding by a pixel.
      const box = $('stores');
      const height = Math.ceil(box.getBoundingClientRect().height);
      if (height > this.storesHeight) {
        this.storesHeight = height;
        box.style.minHeight = `${this.storesHeight}px`;
      }
    });
  }

  drawPanels() {
    const { model, n } = this;
    const total = this.moveTotal(n);
    for (const panel of this.panels) panel.draw(model, n, this.move);
    this.readsDue = true;
    set($('moves'), 'textContent', `moves: ${this.move ?? total} of ${total}`);
    // Each store's move in words, for those part-way through the step.
    const words = this.panels.filter((panel) => panel.moveText).map((panel) => `${panel.name}: ${panel.moveText}`);
    set($('move-words'), 'textContent', words.length ? `move ${this.move}: ${words.join('; ')}` : '');
    $('move-back').disabled = n === 0;
    $('move-next').disabled = n === this.length && this.move === null;
  }

  status(text) { $('status-text').textContent = text; }

  // Runs the script in the engine, off the main thread; its trace arrives
  // in chunks and is drawn as it comes. A script over the page's limits is
  // refused here, measured and never laid out: the editor keeps what it had,
  // and the link leaves the script out (as a script not the user's), so
  // that neither an editor nor the address bar holds it.
  // `lesson`: run it as a lesson, a null script the built-in one, or with
  // `practice`, the practice lesson of that seed.
  load(script, own, lesson = false, practice = null) {
    // The lesson's own text run as a plain script shows every step's
    // answer: its questions not yet answered are forfeited, as a peek is.
    if (this.asLesson && !lesson && script === this.script) this.lesson.gate(Infinity, true);
    const stores = storesAsked();
    const refusal = storesRefusal(stores, this.storeNames) || (own ? sizeRefusal(script) : '');
    this.asLesson = lesson;
    this.practiceSeed = practice;
    if (practice === null) this.practice.stop(); else this.practice.start(practice);
    if (lesson) {
      this.setPredict(false);
      if (script !== null) this.lesson.start(script);
    } else this.lesson.stop();
    $('predict-mode').hidden = lesson;
    this.loaded = true;
    this.cutShort = refusal !== '';  // a link to it is followed afresh
    this.refusedWhole = refusal !== '';  // the address is left as it came
    // Typing not yet run: the editor differs from the script shown.
    const typedSince = $('editor').value !== this.script;
    this.script = script ?? '';
    this.stores = stores;
    this.own = own && refusal === '';
    this.model = null;
    this.n = 0;
    $('seek').max = '0';
    this.listing.clear();  // both drawn once the engine has taken the script
    this.storesHeight = 0;
    $('stores').style.minHeight = '';
    this.queue = [];
    $('stores').replaceChildren();
    if (refusal) {
      this.engine.cancel();
      this.finished(refusal);
      return;
    }
    this.lines = this.script.replace(/\n$/, '').split('\n').length;
    // A run from a link or the history shows its script in the editor,
    // unless that would lose typing not yet run; the demonstration leaves
    // the editor as it is. What is typed is never lost.
    if (own && !typedSince && $('editor').value !== script) { $('editor').value = script; this.nav.save(script); }
    $('cancel').hidden = false;
    document.body.dataset.running = 'true';
    this.status('running\u2026');
    if (script === DEMO && !lesson && this.stores === 'all') {
      // Written by this same engine when the page was built (web.engine
      // holds the two equal): drawn without waiting for the worker.
      this.engine.cancel();
      this.arriving(this.demoTrace);
      this.arriving(() => this.finished(''));
      return;
    }
    this.engine.run(script, lesson, practice, this.stores);
  }

  // The built-in lesson's text, before its trace: shown and kept as a
  // lesson's own text is, unless that would lose typing not yet run.
  lessonText(text) {
    const typedSince = $('editor').value !== this.script && $('editor').value !== DEMO;
    this.script = text;
    this.lines = text.replace(/\n$/, '').split('\n').length;
    this.lesson.start(text);
    if (!typedSince) { $('editor').value = text; this.nav.save(text); }
  }

  // The engine's worker hands the trace over faster than the page can take
  // it in while staying responsive: what comes is queued and taken in a
  // slice a frame, so that input and drawing get their turn however fast
  // steps come. `item` is lines of the trace, or what to do at the run's end.
  arriving(item) {
    this.queue.push(item);
    this.sliceSoon();
  }

  sliceSoon() {
    if (this.slicePending) return;
    this.slicePending = true;
    const slice = () => {
      this.slicePending = false;
      this.takeIn(performance.now() + SLICE_MS);
    };
    // A hidden page gets no frames: it takes its steps in anyway.
    if (document.hidden) setTimeout(slice, 0); else requestAnimationFrame(slice);
  }

  takeIn(until) {
    if (!this.running) return;  // cancelled since
    while (this.queue.length > 0 && performance.now() < until) {
      const item = this.queue.shift();
      if (typeof item === 'function') {
        item();
        return;
      }
      this.trace(item);
      if (this.model === null) {  // a trace this page cannot read
        this.queue = [];
        return;
      }
    }
    this.arrived();
    if (this.queue.length > 0) this.sliceSoon();
  }

  // Lines of the trace: its header first (the engine has taken the
  // script), then a step a line. Each is parsed here, once.
  trace(text) {
    let from = 0;
    while (from < text.length) {
      let to = text.indexOf('\n', from);
      if (to < 0) to = text.length;
      if (to > from) {
        const line = JSON.parse(text.slice(from, to));
        if (this.model === null) this.header(line); else this.step(line);
        if (this.model === null) return;
      }
      from = to + 1;
    }
  }

  // A script refused whole gets no listing, as it may be far too long for one.
  header(facts) {
    try {
      this.model = new TraceModel(facts);
    } catch (error) {
      this.engine.cancel();
      this.finished(String(error.message));
      return;
    }
    this.panels = facts.stores.map((store) => new StorePanel(facts, store));
    const box = $('stores');
    box.style.setProperty('--block-size', String(facts.block_size));
    box.replaceChildren(...this.panels.map((panel) => panel.section));
    this.described = this.panels.map((panel) => {
      const text = document.createElement('p');
      text.className = 'visually-hidden';
      text.dataset.described = panel.name;
      panel.section.append(text);
      return text;
    });
    this.predict.stores(this.model.names);
    this.listing.show(this.script);
    this.firstOf = new Map();
    this.chart.reset(facts);
    this.showTabs(facts);
  }

  // On a narrow screen one store at a time, chosen by its tab.
  showTabs(facts) {
    const box = $('stores');
    box.classList.add('tabbed');
    const choose = this.choose = (name) => {
      this.chosenStore = name;
      this.predict.follow(name);
      for (const panel of this.panels) panel.section.classList.toggle('chosen', panel.name === name);
      for (const button of $('store-tabs').children) button.setAttribute('aria-pressed', String(button.dataset.tab === name));
      requestAnimationFrame(() => { for (const panel of this.panels) panel.drawArrows(true); });
    };
    $('store-tabs').replaceChildren(...facts.stores.map(({ name }) => {
      const button = el('button', { type: 'button', 'data-tab': name, 'aria-pressed': 'false' }, `${name} store`);
      button.onclick = () => choose(name);
      return button;
    }));
    choose(this.chosenStore && this.panels.some((p) => p.name === this.chosenStore) ? this.chosenStore : facts.stores[0].name);
  }

  step(step) {
    this.model.add(step);
    if (!this.firstOf.has(step.line)) this.firstOf.set(step.line, this.model.length);
    if (step.error !== undefined) this.listing.markError(step.line, step.error);
    else this.listing.addStep(this.model.length, step);
  }

  // Shows the steps in so far: progress, and the step asked for once it is in.
  arrived() {
    const { model } = this;
    if (!model) return;
    $('seek').max = String(model.length);
    if (performance.now() - this.chartTaken > 1000) {
      this.chartTaken = performance.now();
      this.chart.take(model);
    }
    this.status(`running: ${plural(model.length, 'operation', 'operations')} so far, line ${count(model.lastLine)} of ${count(this.lines)}`);
    if (this.opening && model.stages.length > 1) this.opened();
    else if (this.n < this.want && this.want <= model.length) this.go(this.want, this.wantMove, this.wantForced);
    else this.draw();
  }

  finished(refusal) {
    if (this.model) {
      $('seek').max = String(this.model.length);
      this.chart.take(this.model);
    }
    $('cancel').hidden = true;
    delete document.body.dataset.running;
    const refused = this.model ? this.model.errors.size : 0;
    this.status(refusal || (refused > 0
      ? `${plural(refused, 'line was', 'lines were')} refused; stepping stops after each, with its reason.`
      : this.engine.cannot ? `The engine could not start in this browser: ${this.engine.cannot}` : ''));
    if (this.opening) this.opened();
    else if (this.want > this.n) this.go(this.want, this.wantMove, this.wantForced);
    else this.draw();
    if (!document.body.dataset.ready) {
      performance.mark('explorer-ready');  // every step is in
      // The engine for the next run, once the first is drawn and the page
      // is idle; at once if its script or help is wanted before.
      setTimeout(() => (window.requestIdleCallback ?? setTimeout)(() => this.engine.warm()), WARM_AFTER_MS);
    }
    document.body.dataset.ready = 'true';
  }

  // The engine cannot start: the run under way ends, and says why; a run
  // whose end is already queued (the demonstration's, made when the page
  // was built) says it when it ends.
  unavailable() {
    if (!this.queue.some((item) => typeof item === 'function')) this.finished('');
  }

  // The engine failed on this script: say so, keep the script in the
  // editor, and start a fresh engine for the next run.
  failed(why) {
    this.cutShort = true;
    this.engine.start();
    this.finished('');
    $('editor').value = this.script;
    this.status(`The engine failed on this script after ${plural(this.length, 'operation', 'operations')} (${why}). ` +
      'A fresh engine has been started; your script is still in the editor.');
  }

  // Ends the run; what has been taken in stays.
  cancel() {
    if (!this.running) return;
    this.cutShort = true;
    this.engine.cancel();
    this.queue = [];
    this.finished('');
    this.status(`Cancelled after ${plural(this.length, 'operation', 'operations')}; the steps so far can be replayed.`);
  }

  // Shows step n, or the nearest there is; a step asked for while the run
  // goes on is shown once it arrives.
  // In a lesson, forward stops before a question not answered, and says
  // so; `forced` (the address, the slider) goes past it, forfeiting it. In
  // predict mode, passing the step whose guess is open forfeits the guess.
  go(n, move = null, forced = false) {
    this.opening = false;  // a step asked for since wins
    this.moving = null;  // a step asked for ends the moves being played
    this.want = this.running ? n : 0;
    this.wantMove = this.running ? move : null;
    this.wantForced = this.running && forced;
    const asked = Math.max(0, Math.min(this.length, n));
    const to = this.lesson.gate(asked, forced);
    const held = to < asked && asked > this.n;
    if (to < asked) {
      n = to;
      move = null;
      this.want = 0;  // held: not gone to once it arrives either
      if (this.nav.playing) this.nav.pause();
    }
    if (this.nav.predict && this.settled?.model === this.model && to > this.settled.n) this.predict.passed(this.settled.n);
    this.n = Math.max(0, Math.min(this.length, n));
    // A move past the step's last is the step whole.
    this.move = move === null || n !== this.n || move >= this.moveTotal(this.n) ? null : Math.max(0, move);
    this.draw();
    this.nav.follow();
    if (held) this.lesson.held();
  }

  // Opens at the last step of the first stage, once the second stage's
  // first step is in: three panels with blocks in them, and the stores'
  // costs already apart (the demonstration's: a read of the last block).
  // Step 0 until then, and for a run with fewer than two stages.
  openAtFirstStage() {
    this.go(0);
    this.opening = true;
    if (!this.running) this.opened();
  }

  opened() {
    this.opening = false;
    // A practice lesson opens on its question: the deque built, the step
    // asked about next.
    if (this.practiceSeed !== null && this.model) {
      for (let n = 1; n <= this.model.length; n++) {
        if (this.model.step(n).questions?.length) { this.go(n - 1); return; }
      }
    }
    const stages = this.model?.stages ?? [];
    if (stages.length > 1) this.go(stages[1].step - 1);
    else this.draw();
  }

  draw() {
    const { model, n } = this;
    if (!model) return;  // nothing has come from the engine yet
    const step = model.step(n);
    if (!this.opening && !(this.want > n)) this.settled = { model, n };
    this.lesson.draw();
    if (!this.asLesson) document.body.toggleAttribute('data-holding', this.nav.predict && this.predict.open);
    this.drawPanels();
    const total = model.length;
    $('seek').value = String(n);
    $('seek').setAttribute('aria-valuetext', step
      ? `step ${n} of ${total}: ${step.operation}`
      : `step 0 of ${total}: nothing has run yet`);
    set($('where'), 'textContent', step
      ? `Step ${n} of ${total}: ${step.operation} (line ${step.line}: ${model.command(step.line)})`
      : `Step 0 of ${total}: nothing has run yet`);
    // The three stores' costs of the step side by side, above the panels.
    set($('compare'), 'textContent', step ? `${step.operation}: ${compareCosts(model, n)}` : '');
    const refused = this.refusedBefore(n);
    if (refused.length > 0) {
      const said = document.createElement('span');
      said.className = 'refused';
      said.textContent = ' — ' + refused.map(([line, why]) => `line ${line} was refused: ${why}`).join('; ');
      $('where').append(said);
    }
    this.panels.forEach((panel, i) => {
      const text = describeState(model, n, panel.name);
      set(this.described[i], 'textContent', text);
    });
    this.listing.setCurrent(step ? step.line : 0);
    this.listing.setStep(n);
    this.chart.mark(n);
    $('first').disabled = $('back').disabled = n === 0;
    $('last').disabled = $('forward').disabled = n === total;
    set($('play'), 'textContent', this.nav.playing ? 'pause' : 'play');
    $('play').disabled = total === 0 && !this.nav.playing;  // nothing to play
    this.nav.drawJumps();
    this.nav.keepFocus();
    this.nav.stepped();
    if (this.nav.predict) this.predict.draw();
    this.classShown?.();
    if (total > 0 && !this.firstDrawn) {
      this.firstDrawn = true;
      performance.mark('explorer-first-step');  // for web/bench/page-bench.mjs
      // and the frame that shows it begins
      requestAnimationFrame(() => performance.mark('explorer-first-frame'));
    }
    this.nextFrame();
  }

  // The refused lines, with their reasons, that came just before step n:
  // after step n - 1's line and before step n's; at the last step, those
  // after it too.
  refusedBefore(n) {
    const { model } = this;
    if (!model || model.errors.size === 0 || n === 0) return [];
    const from = n > 1 ? model.step(n - 1).line : 0;
    const to = n < model.length ? model.step(n).line : Infinity;
    return [...model.errors].filter(([line]) => line > from && line < to);
  }

  // What a screen reader hears of the step shown: the step, any refused
  // line before it, and the stores' costs side by side, about twenty words;
  // in full (the setting, or the R key once), each store's sentence and cost.
  spoken(full = $('full-sentences').checked) {
    const { model, n } = this;
    const slide = this.asLesson ? ['slide-title', 'caption', 'practice-score'].map((c) => $('lesson').querySelector(`.${c}`).textContent).filter(Boolean) : [];
    const question = this.lesson.holding ? ` Question: ${$('lesson-ask').textContent} Answer the question to go on.` : '';
    return [...slide, this.spokenStep(full)].map((t) => (/[.?!:]$/.test(t) ? t : `${t}.`)).join(' ') + question;
  }

  spokenStep(full) {
    const { model, n } = this;
    const where = $('where').textContent;
    if (!model || n === 0) return where;
    if (!full) return `${where}. ${compareCosts(model, n, ', ')}.`;
    return [where, ...model.names.map((name) => {
      const record = model.record(n, name);
      return `${name} store: ${model.note(record)}; cost: ${costWords(record)}`;
    })].join('. ') + '.';
  }

  // The step shown in full, through the live region, whatever the setting.
  sayInFull() {
    const region = $('announce');
    const text = this.spoken(true);
    // The same text again would not be said again: it is told apart.
    region.textContent = region.textContent === text ? `${text}\u00a0` : text;
  }

  // Said through the live region, even when the same words come again.
  say(text) {
    const region = $('announce');
    region.textContent = region.textContent === text ? `${text}\u00a0` : text;
  }

  get names() { return this.model ? this.model.names : []; }
  chooseStore(name) { this.choose?.(name); }

  setPredict(on) {
    this.nav.predict = on;
    $('predict').hidden = !on;
    $('predict-mode').setAttribute('aria-pressed', String(on));
    this.nav.drawJumps();
    if (on) this.predict.draw();
  }

  wire() {
    $('predict-mode').onclick = () => {
      this.setPredict(!this.nav.predict);
      this.nav.follow();
      if (this.nav.predict) $('predict').querySelector('select').focus();
    };
    $('first').onclick = () => this.go(0);
    $('back').onclick = () => this.go(this.n - 1);
    $('forward').onclick = () => this.go(this.n + 1);
    $('last').onclick = () => this.go(this.length);
    $('play').onclick = () => this.nav.play();
    // The ring's arrows follow the layout.
    window.addEventListener('resize', () => requestAnimationFrame(() => { for (const panel of this.panels) panel.drawArrows(true); }));
    $('move-back').onclick = () => this.moveBy(-1);
    $('move-next').onclick = () => this.moveBy(1);
    $('seek').oninput = () => this.go(Number($('seek').value), null, true);
    // Each run is a history entry; focus goes to the stepping controls, so
    // that the page's keys work at once.
    const run = (script, own, lesson = false) => {
      this.nav.pause();
      this.nav.leaving();
      this.load(script, own, lesson);
      this.go(0);
      this.nav.pushRun();
      $('forward').disabled = false;
      this.nav.focusSteps();
    };
    $('run').onclick = () => run($('editor').value, true);
    $('demo').onclick = () => run(DEMO, false);
    $('cancel').onclick = () => this.cancel();
    $('run-lesson').onclick = () => run($('editor').value, true, true);
    $('demo-lesson').onclick = () => run(null, false, true);
    $('practise').onclick = () => { location.hash = `practice=${randomSeed()}`; };
    $('open-lesson').onchange = async () => {
      const file = $('open-lesson').files[0];
      if (!file) return;
      const text = await file.text();
      $('open-lesson').value = '';
      $('editor').value = text;
      this.nav.save(text);
      run(text, true, true);
    };
    const lessonLink = () => `${location.href.split('#')[0]}#${this.practiceSeed !== null ? `practice=${this.practiceSeed}`
      : this.own ? new URLSearchParams({ lesson: this.script }) : 'lesson'}`;
    const actions = {
      csv: () => this.lesson.exportResults('csv'),
      json: () => this.lesson.exportResults('json'),
      again: () => this.lesson.again(),
      save: () => { download('lesson.lesson', this.script, 'text/plain'); this.say('The lesson is saved as lesson.lesson.'); },
      link: () => navigator.clipboard.writeText(lessonLink()).then(() => this.say('The link to this lesson is copied.'),
        () => { this.status(`Copy this link to the lesson: ${lessonLink()}`); this.say('The link could not be copied: it is shown in the status line.'); }),
    };
    for (const button of $('lesson').querySelectorAll('[data-lesson]')) button.onclick = () => actions[button.dataset.lesson]();
    // A listing line goes to its first step; a listed operation, to its own.
    $('listing').addEventListener('click', (event) => {
      const op = event.target.closest('[data-step]');
      const line = event.target.closest('[data-line]');
      if (op) this.go(Number(op.dataset.step));
      else if (line && this.firstOf.has(Number(line.dataset.line))) this.go(this.firstOf.get(Number(line.dataset.line)));
    });
    // Motion is decoration on a step already drawn whole: switched off here,
    // or by the browser's reduced-motion setting (see explorer.css).
    $('motion').onchange = () => document.body.classList.toggle('still', !$('motion').checked);
    // The demonstration, as the engine's own commands, into the editor.
    // Typing a script, or opening the list of commands, wants the engine.
    $('editor').addEventListener('focus', () => this.engine.warm());
    $('help').closest('details').addEventListener('toggle', () => this.engine.warm());
    $('copy-demo').onclick = () => this.engine.demoScript((text) => {
      $('editor').value = text;
      this.nav.save(text);
      $('editor').focus();
    });
    this.nav.wire();
  }
}

// A packed text of the page (gzip, then base64; web/build.mjs), unpacked
// by the browser: a data: address decodes base64 natively, where atob and a
// byte at a time cost the page's start tens of milliseconds.
// `as`: 'text' or 'arrayBuffer'.
function unpack(id, as = 'text') {
  return fetch(`data:application/gzip;base64,${$(id).textContent}`)
    .then((packed) => new Response(packed.body.pipeThrough(new DecompressionStream('gzip')))[as]());
}

// The engine comes after this script in the page: it is unpacked when its
// worker is first wanted, once the page is parsed, and once.
const parsed = () => (document.readyState !== 'loading' ? Promise.resolve()
  : new Promise((resolve) => { document.addEventListener('DOMContentLoaded', resolve, { once: true }); }));
let engineParts = null;
const engine = () => (engineParts ??= parsed().then(() => Promise.all([unpack('engine-packed'), unpack('wasm-packed', 'arrayBuffer')])));

{
  const explorer = new Explorer(engine, $('demo-trace').textContent);
  explorer.wire();
  explorer.classShown = wireClass({
    link: () => explorer.nav.link(),
    names: () => explorer.model?.names ?? [],
    title: (lesson) => (lesson ? 'a lesson' : `${explorer.own ? 'a script' : 'the demonstration'}, step ${explorer.asked}`),
  });
  reportToLms();
  explorer.nav.fromLink();
  explorer.nav.keepTyped($('editor'));
}
