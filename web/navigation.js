// Navigation: the address (#step=N, and #script=... for a script of the
// user's own), the history it keeps, the page's keys, and play and pause.
// It moves the page only through page.go and page.load.
class Navigation {
  // `page`: go(n), load(script, own), and n, asked, length, script, own,
  // loaded, cutShort.
  constructor(page, speed) {
    this.page = page;
    this.speed = speed;  // the <select> of steps a second
    this.timer = null;   // playing when set
    this.linked = '';    // the address's hash as this page last read or wrote it
    this.linkTimer = null;
  }

  get playing() { return this.timer !== null; }

  link() {
    const params = new URLSearchParams();
    if (this.page.own) params.set('script', this.page.script);
    params.set('step', String(this.page.asked));
    return '#' + params.toString();
  }

  // The address bar follows the step a moment later: updating it costs more
  // than drawing a step, and browsers throttle pages that update it often.
  // A hash changed from outside since (a link followed, an address typed)
  // wins: its hashchange is still on its way, and writing over it would lose
  // the step it asks for.
  follow() {
    clearTimeout(this.linkTimer);
    this.linkTimer = setTimeout(() => {
      if (location.hash !== this.linked) return;
      history.replaceState(null, '', this.link());
      this.linked = location.hash;
    }, 150);
  }

  // Goes where the address says: its script (or the demonstration) and step.
  fromLink() {
    const { page } = this;
    this.linked = location.hash;
    const params = new URLSearchParams(location.hash.slice(1));
    const script = params.get('script');
    // The run shown is kept only if it is this script's and ran to its end
    // (or is still running).
    const fresh = !page.loaded || page.cutShort;
    if (script !== null && (script !== page.script || fresh)) page.load(script, true);
    else if (script === null && (page.own || fresh)) page.load(DEMO, false);
    // Decimal digits only: "1e3" or "12abc" is no step. Leading zeros read
    // as the number, and a step past the last is the last (page.go).
    const step = params.get('step') || '0';
    page.go(/^[0-9]+$/.test(step) ? Math.min(Number(step), Number.MAX_SAFE_INTEGER) : 0);
  }

  pause() {
    clearInterval(this.timer);
    this.timer = null;
  }

  // Plays from the step shown, or from the start when at the end.
  play() {
    const { page } = this;
    if (this.timer) { this.pause(); page.draw(); return; }
    if (page.n === page.length) page.go(0);
    this.timer = setInterval(() => {
      if (page.n >= page.length) { this.pause(); page.draw(); return; }
      page.go(page.n + 1);
    }, 1000 / Number(this.speed.value));
    page.draw();
  }

  wire() {
    const { page } = this;
    this.speed.onchange = () => { if (this.timer) { this.pause(); this.play(); } };
    window.addEventListener('hashchange', () => this.fromLink());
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
        ArrowLeft: () => page.go(page.n - 1),
        ArrowRight: () => page.go(page.n + 1),
        Home: () => page.go(0),
        End: () => page.go(page.length),
        ' ': () => this.play(),
      };
      if (keys[event.key]) {
        event.preventDefault();
        keys[event.key]();
      }
    });
  }
}
