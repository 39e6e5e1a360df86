// The page replays a trace: every step record comes from the C++ engine
// (explore_stream, compiled to WebAssembly, run in a worker). Nothing here
// knows a rule or a constant of the deque: the block size, the counters'
// names and an empty deque's counters come with the trace, and the page only
// draws what the records say.
'use strict';

(() => {
  const DEMO = 'demo\n';
  const STORES = ['list', 'queue'];
  const $ = (id) => document.getElementById(id);

  const view = {
    script: DEMO,
    own: false,    // a script of the user's, which goes in the link too
    ops: [],       // what every step that ran an operation needs, in order
    records: [],   // the JSON text of each of those steps' records
    drawn: null,   // [index, record] of the record parsed last
    errors: new Map(),  // script line -> refusal
    totals: {},    // store -> running totals after each op
    n: 0,          // operations done: 0 before the first
    timer: null,
    linked: '',    // the address's hash as this page last read or wrote it
    facts: null,   // the trace's own: block_size, the counters' names, an empty deque's counters
    run: 0,        // the run whose steps are arriving, 0 when none is
    want: 0,       // the step asked for, drawn once it has arrived
    lines: 0,      // lines of the script being run
  };
  let worker = null;
  let raws = new Map();  // run -> the resolver of a whole-trace request
  let runs = 0;

  // Assigns only what differs, so that a step re-lays out only what it
  // changed: rebuilding every block each step costs more than a frame.
  const set = (node, property, value) => { if (node[property] !== value) node[property] = value; };

  const el = (tag, attrs = {}, text = '') => {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
    if (text !== '') node.textContent = text;
    return node;
  };

  const status = (text) => { $('status-text').textContent = text; };
  const count = (n) => n.toLocaleString('en-GB').replace(/,/g, '\u2009');

  // The engine's worker, made from the engine's and the worker's own text:
  // a page opened as a file may start a worker from a blob, not from a file.
  function startWorker() {
    if (worker) worker.terminate();
    const source = $('engine-source').textContent + '\n' + $('worker-source').textContent;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    worker = new Worker(url);
    worker.ready = false;
    URL.revokeObjectURL(url);
    worker.onmessage = ({ data }) => received(data);
    worker.onerror = (event) => {
      event.preventDefault();
      // A worker that never started would fail the same way again.
      if (worker.ready) failed(event.message || 'the engine stopped');
      else unavailable(event.message || 'its worker did not start');
    };
  }

  function unavailable(why) {
    finished('');
    status(`The engine could not start in this browser: ${why}`);
  }

  // Runs the script in the engine, off the main thread; its steps arrive in
  // chunks (received) and are drawn as they come.
  function load(script, own) {
    if (view.run) startWorker();  // the previous run is abandoned
    view.loaded = true;
    view.listed = false;
    view.run = ++runs;
    view.script = script;
    view.own = own;
    view.ops = [];
    view.records = [];
    view.drawn = null;
    view.errors = new Map();
    view.lines = script.replace(/\n$/, '').split('\n').length;
    for (const store of STORES) view.totals[store] = [{ blocks_walked: 0, block_copies: 0 }];
    $('seek').max = '0';
    $('editor').value = script;
    $('cancel').hidden = false;
    document.body.dataset.running = 'true';
    status('running\u2026');
    $('listing').replaceChildren();  // drawn once the engine has accepted the script
    view.currentLine = null;
    drawOutputs();
    worker.postMessage({ id: view.run, script, stores: 'both' });
  }

  function received(message) {
    if (message.type === 'ready') {
      worker.ready = true;
      $('help').textContent = message.help;  // the interpreter's own help
      return;
    }
    if (message.type === 'unavailable') {
      unavailable(message.message);
      return;
    }
    if (message.type === 'raw') {
      raws.get(message.id)?.(message.text);
      raws.delete(message.id);
      return;
    }
    if (message.id !== view.run) return;  // from a run since abandoned
    // The listing is drawn once the engine has taken the script: a script
    // refused whole gets none, as it may be far too long for one.
    const taken = message.type === 'steps' || (message.type === 'done' && message.refusal === '');
    if (!view.listed && taken) drawListing();
    if (message.type === 'facts') view.facts = message.facts;
    else if (message.type === 'steps') addSteps(message.steps, message.records);
    else if (message.type === 'done') finished(message.refusal);
    else if (message.type === 'failed') failed(message.message);
  }

  // One chunk of steps: what each needs, and its record's text.
  function addSteps(steps, records) {
    const first = view.ops.length;
    steps.forEach((s, i) => {
      if (s.operation === null) {
        view.errors.set(s.line, s.error);
        markError(s.line, s.error);
        return;
      }
      view.ops.push(s);
      view.records.push(records[i]);
      for (const store of STORES) {
        const totals = view.totals[store];
        const last = totals[totals.length - 1];
        const cost = s.cost[store];
        totals.push({
          blocks_walked: last.blocks_walked + cost.blocks_walked,
          block_copies: last.block_copies + cost.block_copies,
        });
      }
    });
    addOutputs(first);
    if (first === 0 && view.ops.length > 0) performance.mark('explorer-first-step');
    $('seek').max = String(view.ops.length);
    const line = view.ops.length > 0 ? view.ops[view.ops.length - 1].line : 0;
    status(`running: ${count(view.ops.length)} operations so far, line ${count(line)} of ${count(view.lines)}`);
    if (view.n < view.want && view.want <= view.ops.length) go(view.want);
    else draw();
  }

  function finished(refusal) {
    view.run = 0;
    $('cancel').hidden = true;
    delete document.body.dataset.running;
    status(refusal || '');
    if (view.want > view.n) go(view.want);
    else draw();
    if (!document.body.dataset.ready) performance.mark('explorer-ready');  // every step is in
    document.body.dataset.ready = 'true';
  }

  // The engine failed on this script: say so, keep the script in the editor,
  // and start a fresh engine for the next run.
  function failed(why) {
    const script = view.script;
    startWorker();
    finished('');
    $('editor').value = script;
    status(`The engine failed on this script after ${count(view.ops.length)} operations (${why}). ` +
      'A fresh engine has been started; your script is still in the editor.');
  }

  function cancel() {
    if (!view.run) return;
    startWorker();
    finished('');
    status(`Cancelled after ${count(view.ops.length)} operations; the steps so far can be replayed.`);
  }

  function drawListing() {
    const items = document.createDocumentFragment();
    view.script.replace(/\n$/, '').split('\n').forEach((text, i) =>
      items.append(el('li', { 'data-line': String(i + 1) }, text || ' ')));
    $('listing').replaceChildren(items);
    view.listed = true;
    view.currentLine = null;
  }

  function markError(line, error) {
    const item = $('listing').children[line - 1];
    if (!item || item.classList.contains('error')) return;
    item.classList.add('error');
    item.append(el('span', { class: 'message' }, `\u2716 ${error}`));
  }

  // One span per step that printed something; the replay only shows or
  // hides them, so a step costs the same however long the output grows.
  function drawOutputs() {
    for (const store of STORES) {
      const panel = document.querySelector(`[data-store="${store}"]`);
      panel.replaceChildren();
      panel.append(el('h2', {}, `${store} store`));
      panel.append(el('div', { class: 'counters' }));
      panel.append(el('div', { class: 'blocks' }));
      panel.append(el('p', { class: 'note' }));
      panel.append(el('p', { class: 'cost' }));
      // Focusable, so that a long output can be scrolled from the keyboard.
      panel.append(el('pre', { class: 'output', tabindex: '0', role: 'region', 'aria-label': `${store} store output so far` }));
      panel.spans = [];
      panel.shown = 0;  // spans[0 .. shown) are visible
      panel.current = null;
    }
  }

  // The output spans of the steps from `first` on, added a chunk at a time.
  function addOutputs(first) {
    for (const store of STORES) {
      const panel = document.querySelector(`[data-store="${store}"]`);
      const fresh = document.createDocumentFragment();
      for (let i = first; i < view.ops.length; i++) {
        const text = view.ops[i].output[store];
        if (!text) continue;
        const span = el('span', { 'data-op': String(i + 1) }, text);
        span.op = i + 1;
        span.hidden = true;
        panel.spans.push(span);
        fresh.append(span);
      }
      panel.querySelector('.output').append(fresh);
    }
  }

  const COSTS = ['blocks_walked', 'block_copies', 'blocks_added', 'blocks_discarded'];

  function drawCounters(box, counters, changed) {
    if (box.children.length === 0) {
      for (const name of view.facts.counters) {
        const item = el('span', { class: 'counter' }, `${name} `);
        item.append(el('span', { 'data-counter': name }), el('span', { class: 'was' }));
        box.append(item);
      }
    }
    view.facts.counters.forEach((name, i) => {
      const item = box.children[i];
      set(item, 'className', name in changed ? 'counter changed' : 'counter');
      set(item.children[0], 'textContent', String(counters[name]));
      set(item.children[1], 'textContent', name in changed ? ` (was ${changed[name]})` : '');
    });
  }

  // This step's cost and the running totals: spans made once, then updated.
  function drawCost(box, cost, totals) {
    if (box.children.length === 0) {
      const b = (attrs = {}) => el('b', attrs);
      box.append('this step: ', b({ 'data-cost': 'blocks_walked' }), ' walked, ',
        b({ 'data-cost': 'block_copies' }), ' copies, ', b({ 'data-cost': 'blocks_added' }), ' added, ',
        b({ 'data-cost': 'blocks_discarded' }), ' discarded \u00b7 so far: ',
        b({ 'data-total': 'blocks_walked' }), ' blocks walked, ', b({ 'data-total': 'block_copies' }), ' block copies');
    }
    for (const name of COSTS) set(box.querySelector(`[data-cost="${name}"]`), 'textContent', String(cost ? cost[name] : 0));
    for (const name of ['blocks_walked', 'block_copies']) {
      set(box.querySelector(`[data-total="${name}"]`), 'textContent', String(totals[name]));
    }
  }

  function blockElement() {
    const block = el('div', { class: 'block' });
    const slots = el('div', { class: 'slots' });
    const markers = el('div', { class: 'markers', 'aria-hidden': 'true' });
    for (let slot = 0; slot < view.facts.block_size; slot++) {
      slots.append(el('span', { class: 'slot', 'data-slot': String(slot) }));
      markers.append(el('span', { class: 'marker' }));
    }
    block.append(el('span', { class: 'label' }), slots, markers);
    return block;
  }

  // The row of blocks, with a note in place of the blocks left out, and a
  // note when there are none or one was discarded.
  function drawBlocks(box, record, counters) {
    const items = [];
    const note = (cls, text) => items.push({ cls, text });
    if (!record || record.blocks.length === 0) note('no-blocks', 'no blocks');
    let expected = 0;
    for (const b of record ? record.blocks : []) {
      if (b.index !== expected) note('gap', `\u2026 ${b.index - expected} full blocks \u2026`);
      expected = b.index + 1;
      items.push({ cls: 'block', b });
    }
    const discarded = record ? record.changed.block_discarded : null;
    if (discarded) note('discarded', `(${discarded === 'all' ? 'every' : 'the ' + discarded} block discarded)`);

    const written = new Set(record ? record.changed.slots.map(([b, s]) => `${b}:${s}`) : []);
    const added = record ? record.changed.block_added : null;
    items.forEach((item, i) => {
      let node = box.children[i];
      const isBlock = item.cls === 'block';
      if (!node || node.classList.contains('block') !== isBlock) {
        const fresh = isBlock ? blockElement() : el('span');
        if (node) node.replaceWith(fresh); else box.append(fresh);
        node = fresh;
      }
      if (!isBlock) {
        set(node, 'className', item.cls);
        set(node, 'textContent', item.text);
        return;
      }
      const { b } = item;
      const isLast = b.index === counters.num_blocks - 1;
      const isNew = (added === 'first' && b.index === 0) || (added === 'last' && isLast);
      set(node, 'className', isNew ? 'block new' : 'block');
      node.dataset.block = String(b.index);
      const [label, slots, markers] = node.children;
      set(label, 'textContent', `block ${b.index}${isNew ? ' (new)' : ''}`);
      for (let slot = 0; slot < view.facts.block_size; slot++) {
        const used = slot >= b.first && slot <= b.last;
        const changed = written.has(`${b.index}:${slot}`);
        set(slots.children[slot], 'className', `slot${used ? '' : ' free'}${changed ? ' changed' : ''}`);
        set(slots.children[slot], 'textContent', used ? String(b.values[slot - b.first]) : '\u00b7');
        const marks = [];
        if (b.index === 0 && slot === counters.head_pos) marks.push('\u25b2head');
        if (isLast && slot === counters.tail_pos) marks.push('\u25b2tail');
        set(markers.children[slot], 'textContent', marks.join(' '));
      }
    });
    while (box.children.length > items.length) box.lastChild.remove();
  }

  function drawStore(store, step) {
    const panel = document.querySelector(`[data-store="${store}"]`);
    const record = step ? step.stores[store] : null;
    const counters = record ? record.counters : view.facts.empty;
    drawCounters(panel.querySelector('.counters'), counters, record ? record.changed.counters : {});
    drawBlocks(panel.querySelector('.blocks'), record, counters);
    set(panel.querySelector('.note'), 'textContent', record ? record.note : 'Nothing has run yet.');
    drawCost(panel.querySelector('.cost'), record ? record.cost : null, view.totals[store][view.n]);

    // Show the output of steps 1..n and mark step n's, touching only the
    // spans between the last step shown and this one.
    const { spans } = panel;
    while (panel.shown < spans.length && spans[panel.shown].op <= view.n) spans[panel.shown++].hidden = false;
    while (panel.shown > 0 && spans[panel.shown - 1].op > view.n) spans[--panel.shown].hidden = true;
    if (panel.current) panel.current.classList.remove('current');
    const last = panel.shown > 0 ? spans[panel.shown - 1] : null;
    panel.current = last && last.op === view.n ? last : null;
    if (panel.current) panel.current.classList.add('current');
  }

  // Keeps the current line in view inside the listing's own box, never
  // scrolling the page around it.
  function scrollListing() {
    const line = view.currentLine;
    if (!line) return;
    const box = $('listing');
    const top = line.offsetTop - box.offsetTop;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + line.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = top + line.offsetHeight - box.clientHeight;
    }
  }

  // Keeps each store's latest output in view, once a frame: reading layout
  // while drawing would force it on every step.
  function scrollOutputs() {
    for (const store of STORES) {
      const panel = document.querySelector(`[data-store="${store}"]`);
      const out = panel.querySelector('.output');
      out.scrollTop = panel.current ? panel.current.offsetTop - out.offsetTop - 8 : out.scrollHeight;
    }
  }

  // The full record of step n (from 1), parsed when it is drawn.
  function record(n) {
    if (n === 0) return null;
    if (!view.drawn || view.drawn[0] !== n) view.drawn = [n, JSON.parse(view.records[n - 1])];
    return view.drawn[1];
  }

  function draw() {
    if (!view.facts) return;  // nothing has come from the engine yet
    const step = view.n > 0 ? view.ops[view.n - 1] : null;
    const full = record(view.n);
    for (const store of STORES) drawStore(store, full);
    $('seek').value = String(view.n);
    $('seek').setAttribute('aria-valuetext', step
      ? `step ${view.n} of ${view.ops.length}: ${step.operation}`
      : `step 0 of ${view.ops.length}: nothing has run yet`);
    $('where').textContent = step
      ? `Step ${view.n} of ${view.ops.length}: ${step.operation} (line ${step.line}: ${step.command})`
      : `Step 0 of ${view.ops.length}: nothing has run yet`;
    // Only the line that stops being current and the one that becomes it
    // change, however long the listing.
    const line = step ? $('listing').children[step.line - 1] || null : null;
    if (view.currentLine !== line) {
      if (view.currentLine) {
        view.currentLine.classList.remove('current');
        view.currentLine.removeAttribute('aria-current');
      }
      if (line) {
        line.classList.add('current');
        line.setAttribute('aria-current', 'step');
      }
      view.currentLine = line;
    }
    $('first').disabled = $('back').disabled = view.n === 0;
    $('last').disabled = $('forward').disabled = view.n === view.ops.length;
    $('play').textContent = view.timer ? 'pause' : 'play';
    if (!view.scrollPending) {
      view.scrollPending = true;
      requestAnimationFrame(() => {
        view.scrollPending = false;
        scrollOutputs();
        scrollListing();
      });
    }
  }

  function link() {
    const params = new URLSearchParams();
    if (view.own) params.set('script', view.script);
    params.set('step', String(view.n));
    return '#' + params.toString();
  }

  // The address bar follows the step a moment later: updating it costs more
  // than drawing a step, and browsers throttle pages that update it often.
  // A hash changed from outside since (a link followed, an address typed)
  // wins: its hashchange is still on its way, and writing over it would lose
  // the step it asks for.
  function go(n) {
    view.want = view.run ? n : 0;  // still running: go on there when it arrives
    view.n = Math.max(0, Math.min(view.ops.length, n));
    draw();
    clearTimeout(view.linkTimer);
    view.linkTimer = setTimeout(() => {
      if (location.hash !== view.linked) return;
      history.replaceState(null, '', link());
      view.linked = location.hash;
    }, 150);
  }

  function pause() {
    clearInterval(view.timer);
    view.timer = null;
    draw();
  }

  function play() {
    if (view.timer) { pause(); return; }
    if (view.n === view.ops.length) view.n = 0;
    view.timer = setInterval(() => {
      if (view.n >= view.ops.length) { pause(); return; }
      go(view.n + 1);
    }, 1000 / Number($('speed').value));
    draw();
  }

  // #step=N, and #script=... when the script is the user's own.
  function fromLink() {
    view.linked = location.hash;
    const params = new URLSearchParams(location.hash.slice(1));
    const script = params.get('script');
    if (script !== null && (script !== view.script || !view.loaded)) load(script, true);
    else if (script === null && (view.own || !view.loaded)) load(DEMO, false);
    // A plain decimal number only: "1e3" or "12abc" is no step.
    const step = params.get('step') || '0';
    go(/^[0-9]{1,9}$/.test(step) ? Number(step) : 0);
  }

  function wire() {
    $('first').onclick = () => go(0);
    $('back').onclick = () => go(view.n - 1);
    $('forward').onclick = () => go(view.n + 1);
    $('last').onclick = () => go(view.ops.length);
    $('play').onclick = play;
    $('speed').onchange = () => { if (view.timer) { pause(); play(); } };
    $('seek').oninput = () => go(Number($('seek').value));
    $('run').onclick = () => { pause(); load($('editor').value, true); go(0); };
    $('demo').onclick = () => { pause(); load(DEMO, false); go(0); };
    $('cancel').onclick = cancel;
    window.addEventListener('hashchange', fromLink);
    // The page's keys act when focus is on the page itself, or on a stepping
    // button for the arrows, Home and End; Space and Enter always go to the
    // focused control, and a field or the slider keeps every key.
    document.addEventListener('keydown', (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      const control = event.target instanceof Element &&
        event.target.closest('button, summary, a, input, textarea, select, [contenteditable]');
      if (control) {
        const stepping = control instanceof HTMLButtonElement && control.closest('.controls');
        if (!stepping || event.key === ' ' || event.key === 'Enter') return;
      }
      const keys = {
        ArrowLeft: () => go(view.n - 1),
        ArrowRight: () => go(view.n + 1),
        Home: () => go(0),
        End: () => go(view.ops.length),
        ' ': play,
      };
      if (keys[event.key]) {
        event.preventDefault();
        keys[event.key]();
      }
    });
  }

  // The whole trace of a script, as deque-explore --json writes it; for the
  // tests, which compare the page's engine with the terminal program's.
  window.explorerTrace = (script) => new Promise((resolve) => {
    const id = ++runs;
    raws.set(id, resolve);
    worker.postMessage({ id, script, stores: 'both', raw: true });
  });

  startWorker();
  wire();
  fromLink();
})();
