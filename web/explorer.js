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
  };
  let engine = null;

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

  function drawCounters(box, counters, changed) {
    box.replaceChildren();
    for (const name of ['len', 'num_blocks', 'head_pos', 'tail_pos']) {
      const item = el('span', { class: 'counter' }, `${name} `);
      item.append(el('span', { 'data-counter': name }, String(counters[name])));
      if (name in changed) {
        item.classList.add('changed');
        item.append(el('span', { class: 'was' }, ` (was ${changed[name]})`));
      }
      box.append(item);
    }
  }

  function drawBlocks(box, step, counters) {
    box.replaceChildren();
    if (!step || step.blocks.length === 0) {
      box.append(el('span', { class: 'no-blocks' }, 'no blocks'));
      return;
    }
    const written = new Set(step.changed.slots.map(([b, s]) => `${b}:${s}`));
    const added = step.changed.block_added;
    let expected = 0;
    for (const b of step.blocks) {
      if (b.index !== expected) {
        box.append(el('span', { class: 'gap' }, `\u2026 ${b.index - expected} full blocks \u2026`));
      }
      expected = b.index + 1;
      const isLast = b.index === counters.num_blocks - 1;
      const isNew = (added === 'first' && b.index === 0) || (added === 'last' && isLast);
      const block = el('div', { class: isNew ? 'block new' : 'block', 'data-block': String(b.index) });
      block.append(el('span', { class: 'label' }, `block ${b.index}${isNew ? ' (new)' : ''}`));
      const slots = el('div', { class: 'slots' });
      const markers = el('div', { class: 'markers', 'aria-hidden': 'true' });
      for (let slot = 0; slot < 10; slot++) {
        const used = slot >= b.first && slot <= b.last;
        const cell = el('span', { class: used ? 'slot' : 'slot free', 'data-slot': String(slot) },
          used ? String(b.values[slot - b.first]) : '\u00b7');
        if (written.has(`${b.index}:${slot}`)) cell.classList.add('changed');
        slots.append(cell);
        const marks = [];
        if (b.index === 0 && slot === counters.head_pos) marks.push('\u25b2head');
        if (isLast && slot === counters.tail_pos) marks.push('\u25b2tail');
        markers.append(el('span', { class: 'marker' }, marks.join(' ')));
      }
      block.append(slots, markers);
      box.append(block);
    }
  }

  function drawStore(store, step) {
    const panel = document.querySelector(`[data-store="${store}"]`);
    const record = step ? step.stores[store] : null;
    const counters = record ? record.counters : EMPTY;
    drawCounters(panel.querySelector('.counters'), counters, record ? record.changed.counters : {});
    drawBlocks(panel.querySelector('.blocks'), record, counters);
    if (record && record.changed.block_discarded) {
      panel.querySelector('.blocks').append(
        el('span', { class: 'discarded' }, `(${record.changed.block_discarded === 'all' ? 'every' : 'the ' + record.changed.block_discarded} block discarded)`));
    }
    panel.querySelector('.note').textContent = record ? record.note : 'Nothing has run yet.';
    const cost = panel.querySelector('.cost');
    const totals = view.totals[store][view.n];
    const c = record ? record.cost : { blocks_walked: 0, block_copies: 0, blocks_added: 0, blocks_discarded: 0 };
    cost.replaceChildren(
      'this step: ', el('b', {}, String(c.blocks_walked)), ' walked, ',
      el('b', {}, String(c.block_copies)), ' copies, ',
      el('b', {}, String(c.blocks_added)), ' added, ',
      el('b', {}, String(c.blocks_discarded)), ' discarded \u00b7 so far: ',
      el('b', { 'data-total': 'blocks_walked' }, String(totals.blocks_walked)), ' blocks walked, ',
      el('b', { 'data-total': 'block_copies' }, String(totals.block_copies)), ' block copies');

    // Show the output of steps 1..n and mark step n's, touching only the
    // spans between the last step shown and this one.
    const { spans } = panel;
    while (panel.shown < spans.length && spans[panel.shown].op <= view.n) spans[panel.shown++].hidden = false;
    while (panel.shown > 0 && spans[panel.shown - 1].op > view.n) spans[--panel.shown].hidden = true;
    if (panel.current) panel.current.classList.remove('current');
    const last = panel.shown > 0 ? spans[panel.shown - 1] : null;
    panel.current = last && last.op === view.n ? last : null;
    const out = panel.querySelector('.output');
    if (panel.current) {
      panel.current.classList.add('current');
      out.scrollTop = panel.current.offsetTop - out.offsetTop - 8;
    } else {
      out.scrollTop = out.scrollHeight;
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
  }

  function link() {
    const params = new URLSearchParams();
    if (view.own) params.set('script', view.script);
    params.set('step', String(view.n));
    return '#' + params.toString();
  }

  function go(n) {
    view.n = Math.max(0, Math.min(view.ops.length, n));
    history.replaceState(null, '', link());
    draw();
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
    document.body.dataset.ready = 'true';
  });
})();
