// Navigation: the address (#step=N, #script=... for a script of the
// user's own, #predict for predict mode, #lesson or #lesson=... for a
// lesson, #practice=SEED for a practice lesson), the history it keeps (a
// history entry a run), the script typed (kept in the browser's storage), the
// page's keys, play and pause, where focus goes when its control goes
// away, and what a screen reader hears of each step.
// It moves the page only through page.go and page.load.

import { count, el, set } from './dom.js';
import { randomSeed, seedOf } from './practice.js';

// A link's fields as the page writes them: a field without a value as its
// name alone, and commas as they are ("#embed&stores=list,queue&step=3").
export const hashOf = (params) => '#' + params.toString().replace(/(^|&)(embed|chart|predict|lesson)=(?=&|$)/g, '$1$2').replace(/%2C/g, ',');

// The script of a link without one of its own: the demonstration.
export const DEMO = 'demo\n';
// Stepping controls, in the order they are shown: a disabled one hands
// focus to the nearest enabled one.
export const STEPPING = ['first', 'back', 'play', 'forward', 'last'];
// During play, a step is announced at most this often.
const ANNOUNCE_EVERY_MS = 1000;
const STORAGE_KEY = 'deque-explorer-script';
// The kinds of step the jump controls go to (TraceModel.mark files them),
// each as a step "that ..." is said.
const JUMPS = { added: 'adds a block', discarded: 'discards a block', rotated: 'rotates the queue' };

// The browser's storages, each null where it is refused (some browsers
// refuse them to file: pages, or in private windows): the page then works
// without. The tab's (sessionStorage) outlives a reload, the browser's
// (localStorage) a closed tab.
function usable(name) {
  try {
    const store = window[name];
    store.setItem(STORAGE_KEY + '-probe', '1');
    store.removeItem(STORAGE_KEY + '-probe');
    return store;
  } catch {
    return null;
  }
}
const tabStorage = usable('sessionStorage');
export const keptStorage = usable('localStorage');

export class Navigation {
  // `page`: go(n), load(script, own), draw(), spoken() (a step in words),
  // sayInFull() (every store's sentence, once), openAtFirstStage(),
  // refusedBefore(n), setPredict(on), and n, asked, length, model, running,
  // script, own, loaded, cutShort, refusedWhole.
  constructor(page, speed) {
    this.page = page;
    this.speed = speed;  // the <select> of steps a second
    this.timer = null;   // playing when set
    this.linked = '';    // the address's hash as this page last read or wrote it
    this.linkTimer = null;
    this.predict = false;     // predict mode, which the link keeps
    this.announced = null;    // the step last announced: its model and number
    this.announceTimer = null;
    this.announcedAt = -Infinity;
  }

  get playing() { return this.timer !== null; }

  // The jump controls, once the page is there: for each kind of step a
  // button to the previous one and a button to the next, and the stages'
  // list. Each jump is a search in the model's index.
  makeJumps() {
    const { page } = this;
    this.jumps = [];
    for (const group of document.querySelectorAll('.jump')) {
      const kind = group.dataset.jump;
      for (const before of [true, false]) {
        const button = el('button', { type: 'button', 'data-jump': kind, 'data-dir': before ? 'back' : 'next' });
        const said = el('span', { class: 'visually-hidden' });
        button.append(el('span', { 'aria-hidden': 'true' }, before ? '\u25c0' : '\u25b6'), said);
        button.onclick = () => {
          const n = page.model?.nearest(kind, page.n, before);
          if (n) page.go(n);
        };
        if (before) group.prepend(button); else group.append(button);
        this.jumps.push({ kind, before, button, said });
      }
      group.querySelector('.jump-name').after(el('span', { class: 'jump-count' }));
    }
    this.stageList = document.getElementById('stage-jump');
    this.stagesModel = null;  // the model whose stages the list shows
    this.stageList.onchange = () => {
      const stage = page.model?.stages[Number(this.stageList.value)];
      if (this.stageList.value !== '' && stage) page.go(stage.step);
    };
  }

  // Brings the jump controls to the step shown: the stages come in as the
  // steps do, and a button with no step to go to is disabled and says so.
  drawJumps() {
    if (!this.jumps) return;  // not made yet
    // In predict mode the jumps would tell whether the next step adds or
    // discards a block: they are put away.
    const group = this.stageList.closest('.jumps');
    set(group, 'hidden', this.predict);
    const { model, n } = this.page;
    const list = this.stageList;
    const stages = model ? model.stages : [];
    if (this.stagesModel !== model) {
      this.stagesModel = model;
      list.replaceChildren(el('option', { value: '' }, 'no stages in this run'));
    }
    if (list.length - 1 < stages.length) {
      list.options[0].textContent = 'outside the stages';
      for (let i = list.length - 1; i < stages.length; i++) {
        list.append(el('option', { value: String(i) }, `${stages[i].name} (from step ${count(stages[i].step)})`));
      }
    }
    set(list, 'disabled', stages.length === 0);
    const at = model && n > 0 ? model.stageOf(n) : -1;
    set(list, 'value', at < 0 ? '' : String(at));
    for (const { kind, before, button, said } of this.jumps) {
      const to = model ? model.nearest(kind, n, before) : 0;
      const words = `${before ? 'previous' : 'next'} step that ${JUMPS[kind]}`;
      // The name changes only when the button does: a name that changed
      // every step would cost a layout every step.
      const none = to === 0 ? `: none ${before ? 'before' : 'after'} this step` : '';
      set(button, 'disabled', to === 0);
      set(said, 'textContent', words + none);
      set(button, 'title', words + none);
      if (before) {
        const total = model ? model.marked[kind].length : 0;
        set(button.parentElement.querySelector('.jump-count'), 'textContent', `(${total ? count(total) : 'none'})`);
      }
    }
  }

  link() {
    // The layout's fields first (#embed&stores=list&step=3), as they came.
    const params = new URLSearchParams(this.page.kept?.() ?? []);
    if (this.predict) params.set('predict', '');
    if (this.page.practiceSeed !== null) params.set('practice', String(this.page.practiceSeed));
    else if (this.page.asLesson) params.set('lesson', this.page.own ? this.page.script : '');
    else if (this.page.own) params.set('script', this.page.script);
    params.set('step', String(this.page.asked));
    if (this.page.askedMove !== null) params.set('move', String(this.page.askedMove));
    return hashOf(params);
  }

  // A new run is a new history entry, so that Back returns to the one
  // before at the step it was on: leaving() gives the entry left its step
  // (before the page changes), pushRun() adds the new one.
  leaving() {
    if (this.linkTimer === null) return;
    clearTimeout(this.linkTimer);
    this.linkTimer = null;
    if (this.page.refusedWhole || location.hash !== this.linked) return;
    history.replaceState(null, '', this.link());
    this.linked = location.hash;
  }

  pushRun() {
    clearTimeout(this.linkTimer);
    this.linkTimer = null;
    history.pushState(null, '', this.link());
    this.linked = location.hash;
  }

  // The script typed is kept as it is typed. A reload brings it back; so
  // does a page opened later without a script of its own in its link. A
  // tab with nothing typed yet shows the link's script, or the
  // demonstration.
  keepTyped(editor) {
    editor.addEventListener('input', () => this.save(editor.value));
    const typed = read(tabStorage) ?? (this.page.own ? null : read(keptStorage));
    editor.value = typed ?? (this.page.own ? this.page.script : DEMO);
  }

  save(text) {
    for (const store of [tabStorage, keptStorage]) {
      try { store?.setItem(STORAGE_KEY, text); } catch { /* full or refused: the page goes on */ }
    }
  }

  // A stepping control that has just been disabled would drop focus to
  // the page's body: it goes to the nearest enabled one, or the controls.
  keepFocus() {
    const focused = document.activeElement;
    // A jump with nowhere left to go hands focus to the other way.
    if (focused?.dataset?.jump && focused.disabled) {
      const other = focused.parentElement.querySelector(`button[data-dir="${focused.dataset.dir === 'back' ? 'next' : 'back'}"]`);
      if (other && !other.disabled) other.focus(); else this.focusSteps();
      return;
    }
    // A move button with no move left that way hands focus to the other.
    if ((focused?.id === 'move-back' || focused?.id === 'move-next') && focused.disabled) {
      const other = document.getElementById(focused.id === 'move-back' ? 'move-next' : 'move-back');
      if (!other.disabled) other.focus(); else this.focusSteps();
      return;
    }
    const at = STEPPING.indexOf(focused?.id);
    if (at < 0 || !focused.disabled) return;
    this.focusSteps(at);
  }

  // Focus on the stepping control nearest to STEPPING[at] that is enabled
  // ("next" by default), or on the controls' group, where the page's keys
  // work too.
  focusSteps(at = STEPPING.indexOf('forward')) {
    for (let d = 0; d < STEPPING.length; d++) {
      for (const k of [at + d, at - d]) {
        const button = document.getElementById(STEPPING[k] ?? '');
        if (button && !button.disabled) { button.focus(); return; }
      }
    }
    document.getElementById('controls').focus();
  }

  // Says the step shown in the polite live region: once a step, and
  // during play at most once every ANNOUNCE_EVERY_MS (the step then shown).
  stepped() {
    // A run's first step is said once the run is in, not at its header.
    if (this.page.running && this.page.n === 0) return;
    const same = (a) => a !== null && a.model === this.page.model && a.n === this.page.n;
    if (same(this.announced)) return;
    const say = () => {
      this.announceTimer = null;
      if (same(this.announced)) return;
      this.announced = { model: this.page.model, n: this.page.n };
      this.announcedAt = performance.now();
      document.getElementById('announce').textContent = this.page.spoken();
    };
    if (!this.playing) { clearTimeout(this.announceTimer); say(); return; }
    if (this.announceTimer !== null) return;
    this.announceTimer = setTimeout(say, Math.max(0, this.announcedAt + ANNOUNCE_EVERY_MS - performance.now()));
  }

  // The address bar follows the step a moment later: updating it costs more
  // than drawing a step, and browsers throttle pages that update it often.
  // A hash changed from outside since (a link followed, an address typed)
  // wins: its hashchange is still on its way, and writing over it would lose
  // the step it asks for.
  follow() {
    clearTimeout(this.linkTimer);
    this.linkTimer = setTimeout(() => {
      this.linkTimer = null;
      // The link to a script refused for its size stays as it came: writing
      // over so long an address costs the browser seconds.
      if (this.page.refusedWhole || location.hash !== this.linked) return;
      // Writing a long script's link costs the browser long: it is written
      // only when it changes (not, say, when a link is opened).
      const link = this.link();
      if (link === this.linked) return;
      history.replaceState(null, '', link);
      this.linked = location.hash;
    }, 150);
  }

  // Goes where the address says: its script (or the demonstration) and step.
  fromLink() {
    const { page } = this;
    const hash = location.hash;  // read once: it may be megabytes long
    this.linked = hash;
    const params = new URLSearchParams(hash.slice(1));
    if (params.has('predict') !== this.predict) page.setPredict?.(params.has('predict'));
    // #practice=SEED: that seed's practice lesson, at its question; a
    // #practice naming no seed, a new one's.
    if (params.has('practice')) {
      const seed = seedOf(params.get('practice')) ?? randomSeed();
      if (!page.loaded || page.practiceSeed !== seed || page.staleStores) page.load(null, false, true, seed);
      if (!params.has('step')) { page.openAtFirstStage(); return; }
    } else {
      // #lesson: the built-in lesson; #lesson=TEXT, that lesson.
      const lesson = params.get('lesson');
      const script = lesson ?? params.get('script');
      // The run shown is kept only if it is this script's and ran to its
      // end (or is still running).
      const fresh = !page.loaded || page.cutShort || page.asLesson !== (lesson !== null) || page.practiceSeed !== null || page.staleStores;
      if (lesson === '') { if (fresh || page.own) page.load(null, false, true); }
      else if (script !== null && (script !== page.script || fresh)) page.load(script, true, lesson !== null);
      else if (script === null && (page.own || fresh)) page.load(DEMO, false);
      // The demonstration with no step asked for opens where its stores
      // already differ: the end of its first stage.
      if (script === null && !params.has('step')) { page.openAtFirstStage(); return; }
    }
    // Decimal digits only: "1e3" or "12abc" is no step. Leading zeros read
    // as the number, and a step past the last is the last (page.go).
    const step = params.get('step') || '0';
    const move = params.get('move');
    page.go(/^[0-9]+$/.test(step) ? Math.min(Number(step), Number.MAX_SAFE_INTEGER) : 0,
      move !== null && /^[0-9]+$/.test(move) ? Math.min(Number(move), Number.MAX_SAFE_INTEGER) : null, true);
  }

  pause() {
    clearInterval(this.timer);
    this.timer = null;
    this.page.finishMoves?.();
  }

  // Plays from the step shown, or from the start when at the end, at the
  // speed chosen, on the page's clock: a beat the page was too busy for (a
  // repeating timer drops the ticks it misses) is made up by a step more
  // on the next tick, so that play keeps its rate. Never past a refused
  // line, nor in a lesson or predict mode, where each step is asked about;
  // after a long stall (a hidden tab's slowed timers), only its last beat.
  play() {
    const { page } = this;
    if (this.timer) { this.pause(); page.draw(); return; }
    if (page.n === page.length) page.go(0);
    const period = 1000 / Number(this.speed.value);
    const start = performance.now();
    let taken = 0;  // steps played, one a beat
    this.timer = setInterval(() => {
      if (page.n >= page.length) { this.pause(); page.draw(); return; }
      const due = Math.round((performance.now() - start) / period);  // the beat this tick is for
      if (due - taken > 3) taken = due - 2;
      const by = due - taken >= 2 && !page.asLesson && !this.predict &&
        page.n + 2 <= page.length && page.refusedBefore(page.n + 1).length === 0 ? 2 : 1;
      page.playStep(period, by);
      taken += by;
      // A refused line stops play, on the step after it, with its reason.
      if (page.refusedBefore(page.n).length > 0) { this.pause(); page.draw(); }
    }, period);
    page.draw();
  }

  wire() {
    const { page } = this;
    this.makeJumps();
    this.speed.onchange = () => { if (this.timer) { this.pause(); this.play(); } };
    window.addEventListener('hashchange', () => this.fromLink());
    // The page's keys act when focus is on the page itself, or on a stepping
    // or jump button for the arrows, Home and End; Space and Enter always go to the
    // focused control, and a field or the slider keeps every key.
    document.addEventListener('keydown', (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      const control = event.target instanceof Element &&
        event.target.closest('button, summary, a, input, textarea, select, [contenteditable]');
      if (control) {
        const stepping = control instanceof HTMLButtonElement && control.closest('.controls, .jumps, .lesson-buttons, .practice');
        if (!stepping || event.key === ' ' || event.key === 'Enter') return;
      }
      const keys = {
        ArrowLeft: () => page.go(page.n - 1),
        ArrowRight: () => page.go(page.n + 1),
        Home: () => page.go(0),
        End: () => page.go(page.length),
        ' ': () => this.play(),
        // Every store's sentence of the step shown, read out once.
        r: () => page.sayInFull(),
        R: () => page.sayInFull(),
        ',': () => page.moveBy(-1),
        '.': () => page.moveBy(1),
      };
      if (keys[event.key]) {
        event.preventDefault();
        keys[event.key]();
      }
    });
  }
}

function read(store) {
  try { return store?.getItem(STORAGE_KEY) ?? null; } catch { return null; }
}
