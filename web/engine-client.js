// The engine client: the engine's worker and the runs it makes. One run at
// a time. A run inside the engine is one call that cannot be interrupted,
// so a new run, or a cancel, ends the current one by replacing the worker;
// messages of a run since abandoned are dropped by their run's number.
// The worker is started when something needs it, or by warm(): a page that
// only shows the demonstration, whose trace it carries, never pays for
// unpacking and compiling the engine before its first step is drawn.
export class EngineClient {
  // `sources()`: a promise of {script, wasm, worker}: the engine's script,
  // its WebAssembly (an ArrayBuffer) and the worker's script. `on`:
  // what to do with ready(help), unavailable(why), lessonText(text),
  // trace(text), done(refusal) and failed(why); the last four for the
  // current run only.
  constructor(sources, on) {
    this.sources = sources;
    this.on = on;
    this.worker = null;
    this.made = 0;         // workers asked for so far: a later one wins
    this.waiting = null;   // messages for a worker whose texts are not in yet
    this.started = false;  // the worker has said it is ready
    this.runs = 0;         // runs asked for so far, numbering them
    this.current = 0;      // the run whose trace is arriving, 0 when none is
    this.cannot = '';      // why the engine cannot start in this browser, once known
  }

  // A page opened as a file may start a worker from a blob, not from a file.
  start() {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.started = false;
    this.waiting = [];
    const made = ++this.made;
    this.sources().then(({ script, wasm, worker: own }) => {
      if (made !== this.made) return;  // replaced before its texts came
      const url = URL.createObjectURL(new Blob([script, '\n', own], { type: 'text/javascript' }));
      const worker = new Worker(url);
      URL.revokeObjectURL(url);
      this.worker = worker;
      worker.onmessage = ({ data }) => { if (worker === this.worker) this.received(data); };
      worker.onerror = (event) => {
        event.preventDefault();
        if (worker !== this.worker) return;
        const why = event.message || (this.started ? 'the engine stopped' : 'its worker did not start');
        this.current = 0;
        // A worker that never started would fail the same way again.
        if (this.started) this.on.failed(why); else this.cannotStart(why);
      };
      // Copied, not transferred: a worker started again needs it again.
      worker.postMessage({ type: 'wasm', wasm });
      for (const message of this.waiting) worker.postMessage(message);
      this.waiting = null;
    }, (error) => { if (made === this.made) this.cannotStart(String(error?.message || error)); });
  }

  // Starts the worker unless it is started or starting.
  warm() {
    if (!this.worker && !this.waiting && !this.cannot) this.start();
  }

  post(message) {
    this.warm();
    if (this.worker) this.worker.postMessage(message); else this.waiting.push(message);
  }

  received(message) {
    if (message.type === 'ready') {
      this.started = true;
      this.on.ready(message.help);
    } else if (message.type === 'demo-script') {
      const answer = this.demoAnswer;
      this.demoAnswer = null;
      answer?.(message.text);
    } else if (message.type === 'unavailable') {
      this.cannotStart(message.message);
    } else if (message.id === this.current) {
      if (message.type === 'done' || message.type === 'failed') this.current = 0;
      if (message.type === 'trace') this.on.trace(message.text);
      else if (message.type === 'lesson-text') this.on.lessonText(message.text);
      else if (message.type === 'done') this.on.done(message.refusal);
      else this.on.failed(message.message);
    }
  }

  // Every later run is refused at once with the same reason: a run sent to
  // an engine that never started would wait for good.
  cannotStart(why) {
    this.cannot = why;
    this.current = 0;
    this.on.unavailable(why);
  }

  get running() { return this.current !== 0; }

  // `lesson`: run it as a lesson; a null script with it is the built-in
  // lesson, or the practice lesson of seed `practice`, whose text comes
  // first, to on.lessonText(text). `stores`: as the engine takes them
  // ("all", "list,queue").
  run(script, lesson = false, practice = null, stores = 'all') {
    if (this.cannot) {
      this.on.unavailable(this.cannot);
      return;
    }
    if (this.current) this.start();  // the run under way is abandoned
    this.current = ++this.runs;
    this.post({ id: this.current, script, lesson, practice, stores });
  }

  // Asks the engine for the demonstration as commands; `then(text)` gets
  // them. Answered after the run under way, if any.
  demoScript(then) {
    if (this.cannot) {
      this.on.unavailable(this.cannot);
      return;
    }
    this.demoAnswer = then;
    this.post({ type: 'demo-script' });
  }

  // Ends the current run; the steps that came stay the page's.
  cancel() {
    if (!this.current) return;
    this.current = 0;
    this.start();
  }
}
