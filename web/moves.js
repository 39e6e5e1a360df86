// A step's moves, one by one: the events of one store's record that move
// something the page draws (a link followed, a block out to the scratch
// queue or back, a pointer copied, a block added or discarded, a slot read,
// written or emptied, a tally of moves only counted), and what the store's
// container holds after the first m of them. Pure: it reads the record and
// the block identities before the step, nothing of the deque's rules.

const MOVES = new Set(['link', 'out', 'back', 'copied', 'added', 'discarded', 'all_discarded', 'grown',
  'read', 'written', 'removed', 'tally']);

// The indices in record.events of its moves, in order.
export function movesOf(record) {
  const moves = [];
  (record?.events ?? []).forEach((event, i) => { if (MOVES.has(event[0])) moves.push(i); });
  return moves;
}

// The store after the first m moves of `record` (0 <= m <= moves), from
// `ids`, the block identities before the step, first to last.
// - events: the record's events up to the m-th move, with the events that
//   come with it (a renumbering follows its block), to apply to the blocks;
// - current: the m-th move's event (null at m = 0);
// - walked: the links followed so far, [from, to] by identity, and
//   walks, how many (a tally of links counts its own);
// - queue, scratch: the identities in the queue, front first, and in the
//   scratch queue, when the record rotates (else null); copies: the moves
//   out and back so far, tallied ones counted;
// - copied: the pointers copied so far, [id, from_slot, to_slot].
export function after(record, m, ids = []) {
  const events = record?.events ?? [];
  const moves = movesOf(record);
  const upTo = m <= 0 ? firstMove(moves, events) : m >= moves.length ? events.length : moves[m];
  const done = events.slice(0, upTo);
  const rotates = events.some(([kind, way]) => kind === 'out' || kind === 'back' || (kind === 'tally' && (way === 'out' || way === 'back')));
  const state = { events: done, current: m > 0 && moves.length > 0 ? events[moves[Math.min(m, moves.length) - 1]] : null,
    walked: [], walks: 0, queue: null, scratch: null, copies: 0, copied: [] };
  // The queue and the scratch queue as arrays read from `front`: a move out
  // takes the queue's front, a move back the scratch queue's.
  let queue = rotates ? ids.slice() : null;
  let scratch = rotates ? [] : null;
  let qFront = 0;
  let sFront = 0;
  const toScratch = () => { if (qFront < queue.length) scratch.push(queue[qFront++]); };
  const toQueue = () => { if (sFront < scratch.length) queue.push(scratch[sFront++]); };
  // A tally comes at the step's end, its moves counted, not listed: they
  // are made where they belong. Moves out that came before a block added
  // or discarded are made there; the rest go on as the listed moves went
  // (out until the queue is empty, then back until the scratch queue is),
  // made all at the first tally.
  const pending = { out: 0, back: 0 };
  for (const [kind, way, n] of events) if (kind === 'tally' && way in pending) pending[way] += n;
  let way = 'out';
  const outFirst = () => { for (; pending.out > 0 && qFront < queue.length; pending.out--) toScratch(); };
  const rest = () => {
    while (pending.out + pending.back > 0) {
      const from = way === 'out' ? queue.length - qFront : scratch.length - sFront;
      if (pending[way] > 0 && from > 0) {
        if (way === 'out') toScratch(); else toQueue();
        pending[way] -= 1;
      } else {
        const other = way === 'out' ? 'back' : 'out';
        if (pending[other] === 0 || (other === 'out' ? queue.length - qFront : scratch.length - sFront) === 0) break;
        way = other;
      }
    }
  };
  for (const event of done) {
    const [kind, a, b] = event;
    if (kind === 'link') { state.walked.push([a, b]); state.walks += 1; }
    else if (kind === 'copied') state.copied.push(event.slice(1));
    else if (kind === 'tally') {
      if (a === 'link') state.walks += b;
      else if (queue) {
        state.copies += b;
        rest();
      }
    } else if (queue) {
      if (kind === 'out') { toScratch(); state.copies += 1; way = kind; }
      else if (kind === 'back') { toQueue(); state.copies += 1; way = kind; }
      else if (kind === 'added') {
        outFirst();
        if (b === 'first') { queue = [a, ...queue.slice(qFront)]; qFront = 0; } else queue.push(a);
      } else if (kind === 'discarded') {
        outFirst();
        if (b === 'first') qFront += 1; else if (queue.length > qFront) queue.pop();
      } else if (kind === 'all_discarded') { queue = []; scratch = []; qFront = sFront = 0; }
    }
  }
  if (queue) {
    state.queue = queue.slice(qFront);
    state.scratch = scratch.slice(sFront);
  }
  return state;
}

// Where the events before the first move end (none come before it today).
function firstMove(moves, events) { return moves.length > 0 ? moves[0] : events.length; }

// A move in words, as a frame's caption: `event` is the move, `copies` the
// moves out and back made so far (its own included), and `block(id)` the
// number the block of that identity has where the move leaves it, or null
// once it is gone.
export function moveWords(event, copies, block) {
  const [kind, a, b, c] = event;
  const named = (id) => { const k = block(id); return k === null ? 'a discarded block' : `block ${k}`; };
  switch (kind) {
    case 'link': return `follows the link from ${named(a)} to ${named(b)}`;
    case 'out': return `${named(a)} leaves the front for the scratch queue (copy ${copies})`;
    case 'back': return `${named(a)} comes back to the queue's back (copy ${copies})`;
    case 'tally': return a === 'link' ? `walks ${b} more links, counted at once`
      : `makes ${b} more copies ${a}, counted at once (${copies} so far)`;
    case 'added': return `adds a block as its ${b} block${c === undefined ? '' : `, its pointer in slot ${c}`}`;
    case 'discarded': return `discards its ${b} block`;
    case 'all_discarded': return `discards all ${a} blocks`;
    case 'grown': return `its pointer array of ${a} slots is full: a new one of ${b} slots`;
    case 'copied': return `copies ${named(a)}'s pointer from old slot ${b} to new slot ${c}`;
    case 'read': return `reads ${c} at ${named(a)}, slot ${b}`;
    case 'written': return `writes ${c} at ${named(a)}, slot ${b}`;
    case 'removed': return `takes ${c} out of ${named(a)}, slot ${b}`;
    default: return kind;
  }
}
