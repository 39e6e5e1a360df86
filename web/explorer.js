// The page replays a trace: every step record comes from the C++ engine
// (explore_run, compiled to WebAssembly). Nothing here knows a rule of the
// deque; it only draws what the records say.
'use strict';

(() => {
  const DEMO = 'demo\n';
  const STORES = ['list', 'queue'];
  const EMPTY = { len: 0, num_blocks: 0, head_pos: 0, tail_pos: 9 };
  const $ = (id) => document.getElementById(id);

  const view = {
    script: DEMO,
    own: false,    // a script of the user's, which goes in the link too
    ops: [],       // the steps that ran an operation, in order
    errors: new Map(),  // script line -> refusal
    totals: {},    // store -> running totals after each op
    n: 0,          // operations done: 0 before the first
    timer: null,
    linked: '',    // the address's hash as this page last read or wrote it
  };
  let engine = null;

  // Assigns only what differs, so that a step re-lays out only what it
  // changed: rebuilding every block each step costs more than a frame.
  const set = (node, property, value) => { if (node[property] !== value) node[property] = value; };

  const el = (tag, attrs = {}, text = '') => {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, value);
    if (text !== '') node.textContent = text;
    return node;
  };

  // Runs the script in the engine and prepares the replay.
  function load(script, own) {
    const trace = JSON.parse(engine.ccall('explore_run', 'string',
      ['string', 'string'], [script, 'both']));
    view.script = script;
    view.own = own;
    view.ops = trace.steps.filter((s) => s.operation !== null);
    view.errors = new Map();
    for (const s of trace.steps) {
      if (s.operation === null) view.errors.set(s.line, s.stores.list.error);
    }
    for (const store of STORES) {
      const totals = [{ blocks_walked: 0, block_copies: 0 }];
      for (const s of view.ops) {
        const last = totals[totals.length - 1];
        const cost = s.stores[store].cost;
        totals.push({
          blocks_walked: last.blocks_walked + cost.blocks_walked,
          block_copies: last.block_copies + cost.block_copies,
        });
      }
      view.totals[store] = totals;
    }
    $('seek').max = String(view.ops.length);
    $('editor').value = script;
    drawListing();
    drawOutputs();
  }

  function drawListing() {
    const listing = $('listing');
    listing.replaceChildren();
    view.script.replace(/\n$/, '').split('\n').forEach((text, i) => {
      const line = i + 1;
      const item = el('li', { 'data-line': String(line) }, text || ' ');
      const error = view.errors.get(line);
      if (error) {
        item.classList.add('error');
        item.append(el('span', { class: 'message' }, `\u2716 ${error}`));
      }
      listing.append(item);
    });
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
      const out = el('pre', { class: 'output', 'aria-label': `${store} output so far` });
      panel.spans = [];
      view.ops.forEach((s, i) => {
        const text = s.stores[store].output;
        if (text) {
          const span = el('span', { 'data-op': String(i + 1) }, text);
          span.op = i + 1;
          span.hidden = true;
          panel.spans.push(span);
        }
      });
      out.append(...panel.spans);
      panel.append(out);
      panel.shown = 0;  // spans[0 .. shown) are visible
      panel.current = null;
    }
  }

  const COUNTERS = ['len', 'num_blocks', 'head_pos', 'tail_pos'];
  const COSTS = ['blocks_walked', 'block_copies', 'blocks_added', 'blocks_discarded'];

  function drawCounters(box, counters, changed) {
    if (box.children.length === 0) {
      for (const name of COUNTERS) {
        const item = el('span', { class: 'counter' }, `${name} `);
        item.append(el('span', { 'data-counter': name }), el('span', { class: 'was' }));
        box.append(item);
      }
    }
    COUNTERS.forEach((name, i) => {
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
    for (let slot = 0; slot < 10; slot++) {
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
      for (let slot = 0; slot < 10; slot++) {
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
    const counters = record ? record.counters : EMPTY;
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

  // Keeps each store's latest output in view, once a frame: reading layout
  // while drawing would force it on every step.
  function scrollOutputs() {
    for (const store of STORES) {
      const panel = document.querySelector(`[data-store="${store}"]`);
      const out = panel.querySelector('.output');
      out.scrollTop = panel.current ? panel.current.offsetTop - out.offsetTop - 8 : out.scrollHeight;
    }
  }

  function draw() {
    const step = view.n > 0 ? view.ops[view.n - 1] : null;
    for (const store of STORES) drawStore(store, step);
    $('seek').value = String(view.n);
    $('where').textContent = step
      ? `Step ${view.n} of ${view.ops.length}: ${step.operation} (line ${step.line}: ${step.command})`
      : `Step 0 of ${view.ops.length}: nothing has run yet`;
    for (const item of $('listing').children) {
      item.classList.toggle('current', step !== null && Number(item.dataset.line) === step.line);
    }
    $('first').disabled = $('back').disabled = view.n === 0;
    $('last').disabled = $('forward').disabled = view.n === view.ops.length;
    $('play').textContent = view.timer ? 'pause' : 'play';
    if (!view.scrollPending) {
      view.scrollPending = true;
      requestAnimationFrame(() => { view.scrollPending = false; scrollOutputs(); });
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
    if (script !== null && script !== view.script) load(script, true);
    else if (script === null && view.own) load(DEMO, false);
    const n = Number.parseInt(params.get('step') || '0', 10);
    go(Number.isNaN(n) ? 0 : n);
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
    window.addEventListener('hashchange', fromLink);
    document.addEventListener('keydown', (event) => {
      const target = event.target;
      if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement ||
          (target instanceof HTMLInputElement && target.id === 'seek' && event.key !== ' ') ||
          event.altKey || event.ctrlKey || event.metaKey) {
        return;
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

  createExplorer().then((module) => {
    engine = module;
    wire();
    load(DEMO, false);
    fromLink();
    performance.mark('explorer-ready');  // the first step is drawn
    document.body.dataset.ready = 'true';
  }).catch((error) => {
    // A browser without WebAssembly exceptions cannot start the engine.
    $('where').textContent = `The engine could not start in this browser: ${error}`;
  });
})();
