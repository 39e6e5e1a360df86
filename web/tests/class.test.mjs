// Taking the page to class (web/class.js): the embed layout, the embed code
// and the SCORM 1.2 package, the last run in a host page with scorm-again's
// SCORM 1.2 run-time as an LMS would frame it, served over http.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { PAGE, PAGE_URL } from './browser.mjs';
import { browser, usingBrowser, open, release, follow, own, assertStayedHome, text, where, until, axeFinds, all, click, count, disabled, ready, setChecked, shown, value } from './page-helpers.mjs';
import { unzip } from '../zip.js';

usingBrowser();

const SIZES = [{ width: 900, height: 600 }, { width: 600, height: 400 }, { width: 390, height: 844 }];
const shownStores = (page) => all(page, '[data-store]', (panels) =>
  panels.filter((p) => p.getClientRects().length > 0).map((p) => p.dataset.store));
const panelStores = (page) => all(page, '[data-store]', (panels) => panels.map((p) => p.dataset.store));
// What of the page lies outside the viewport, and which of its parts show.
const layout = (page) => page.evaluate(() => {
  const shows = (selector) => [...document.querySelectorAll(selector)].some((e) => e.getClientRects().length > 0);
  const panels = [...document.querySelectorAll('[data-store]')].filter((p) => p.getClientRects().length > 0);
  return {
    overflow: [document.documentElement.scrollWidth - innerWidth, document.documentElement.scrollHeight - innerHeight],
    panelsEnd: Math.max(...panels.map((p) => p.getBoundingClientRect().bottom)),
    panelsTop: Math.min(...panels.map((p) => p.getBoundingClientRect().top)),
    shown: Object.fromEntries(['header p', '#editor', '#chart', '#legend', 'footer', '#class', '#first', '#seek', '#where'].map((s) => [s, shows(s)])),
  };
});

describe('the embed layout', () => {
  test('shows only the stores asked for and the stepping controls, inside the frame, at every size', async () => {
    // Each size opened once, the second view followed as a link.
    for (const viewport of SIZES) {
      const { page, seen } = await open(browser, '#embed&stores=list,queue&step=59', viewport);
      for (const [hash, stores] of [['#embed&stores=list,queue&step=59', ['list', 'queue']], ['#embed&step=59', ['list', 'queue', 'ring']]]) {
        await follow(page, hash, 'Step 59 of ');
        const what = `${hash} at ${viewport.width}x${viewport.height}`;
        assert.deepEqual(await panelStores(page), stores, what);
        assert.match(await where(page), /^Step 59 of \d+: get 35/, what);
        const { overflow, panelsEnd, panelsTop, shown } = await layout(page);
        assert.deepEqual(overflow, [0, 0], `${what}: the page scrolls`);
        assert.ok(panelsEnd <= viewport.height && panelsTop < viewport.height - 150, `${what}: panels from ${panelsTop} to ${panelsEnd}`);
        assert.deepEqual(shown, { 'header p': false, '#editor': false, '#chart': false, '#legend': false, footer: false, '#class': false, '#first': true, '#seek': true, '#where': true }, what);
        // Wide enough, every store asked for side by side; else one a tab.
        assert.deepEqual(await shownStores(page), viewport.width > 700 ? stores : stores.slice(0, 1), what);
        assert.deepEqual(await axeFinds(page), [], what);
      }
      assertStayedHome(seen);
      await release(page);
    }
  });

  test('the compare line and the address keep to the stores asked for; the chart comes when asked for', async () => {
    const { page, seen } = await open(browser, '#embed&stores=list,ring&chart&step=59', { width: 900, height: 600 });
    assert.match(await text(page, '#compare'), /list .* ring /);
    assert.doesNotMatch(await text(page, '#compare'), /queue/);
    assert.ok((await layout(page)).shown['#chart']);
    await click(page, '#forward');
    await page.waitForURL(/#embed&stores=list,ring&chart&step=60$/);
    // Another stores= from outside runs again on those.
    await page.evaluate(() => { location.hash = '#embed&stores=queue&step=3'; });
    await until(page, () => document.querySelectorAll('[data-store]').length === 1 && /^Step 3 /.test(document.getElementById('where').textContent));
    assert.deepEqual(await panelStores(page), ['queue']);
    assertStayedHome(seen);
  });

  test('a store the page does not have is refused in words, and nothing runs', async () => {
    for (const [hash, named] of [['#embed&stores=list,lst', /"lst" is no store of this page \(its stores: list, queue, ring\)/],
      ['#stores=rings,x&step=3', /"rings" and "x" are no stores/]]) {
      const { page, seen } = await open(browser, hash, { width: 900, height: 600 });
      assert.match(await text(page, '#status-text'), named, hash);
      assert.equal(await count(page, '[data-store]'), 0, hash);
      assert.ok(await shown(page, '#status-text'), hash);
      assertStayedHome(seen);
    }
  });
});

// The embed code's attributes, as a browser reads them.
const readCode = (page, code) => page.evaluate((html) => {
  const frame = new DOMParser().parseFromString(html, 'text/html').querySelector('iframe');
  return frame && Object.fromEntries([...frame.attributes].map((a) => [a.name, a.value]));
}, code);

describe('the embed code', () => {
  test('names the view shown, escaped, and its src reopens that view embedded', async () => {
    // A script with every character an attribute must escape.
    const script = 'push_back 1 "<two>" & 3\npush_back 4\npush_front 5\n';
    const { page, seen } = await open(browser, own(script, 2), { width: 1280, height: 800 });
    const opened = await where(page);
    await click(page, '#class summary');
    await setChecked(page, '#embed-stores input[value="ring"]', false);
    await click(page, '#copy-embed');
    await until(page, () => document.getElementById('class-said').textContent !== '');
    assert.match(await text(page, '#class-said'), /^(Embed code copied\.|The browser refused the clipboard)/);
    const code = await value(page, '#embed-code');
    assert.match(code, /^<iframe src="[^"<>]*" width="900" height="600" title="[^"<>]*"><\/iframe>$/);
    const attributes = await readCode(page, code);
    assert.equal(attributes.title, 'Block deque explorer: a script, step 2');
    const src = new URL(attributes.src);
    assert.equal(src.href.split('#')[0], PAGE_URL.split('#')[0]);
    const params = new URLSearchParams(src.hash.slice(1));
    assert.deepEqual([...params.keys()], ['embed', 'stores', 'script', 'step']);
    assert.equal(params.get('stores'), 'list,queue');
    assert.equal(params.get('script'), script);
    assert.ok(await shown(page, '#file-note'), 'a page from a file says it must be served to be embedded');
    assert.deepEqual(await axeFinds(page), []);
    // None chosen: no code, and the button says nothing it cannot do.
    await setChecked(page, '#embed-stores input[value="list"]', false);
    await setChecked(page, '#embed-stores input[value="queue"]', false);
    assert.ok(await disabled(page, '#copy-embed'));
    assertStayedHome(seen);

    const embedded = await open(browser, src.hash, { width: 900, height: 600 });
    assert.equal(await where(embedded.page), opened);
    assert.deepEqual(await panelStores(embedded.page), ['list', 'queue']);
    assert.equal((await layout(embedded.page)).shown['#editor'], false);
    assertStayedHome(embedded.seen);
  });

  test('from a web server, its code embeds the view in a host page, in a frame of 900 by 600 that it fits', async () => {
    const server = await serve({ 'explorer.html': readFileSync(PAGE), 'course.html': '' });
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    try {
      await page.goto(`${server.url}explorer.html#step=59`);
      await ready(page);
      await click(page, '#class summary');
      assert.equal(await shown(page, '#file-note'), false);
      const code = await value(page, '#embed-code');
      const { src, width, height, title } = await readCode(page, code);
      assert.equal(src, `${server.url}explorer.html#embed&step=59`);
      assert.equal(title, 'Block deque explorer: the demonstration, step 59');
      // The code as it is, pasted into a course's page.
      await page.goto(`${server.url}course.html`);
      await page.setContent(`<!doctype html><html lang="en"><title>A course</title><main><h1>Week 3</h1>${code}</main></html>`);
      const frame = page.frames()[1];
      await ready(frame);
      const inside = await frame.evaluate(() => [innerWidth, innerHeight, document.documentElement.scrollHeight, document.getElementById('where').textContent]);
      assert.deepEqual([width, height, ...inside.slice(0, 3)], ['900', '600', 900, 600, 600]);
      assert.match(inside[3], /^Step 59 of/);
    } finally {
      await page.close();
      await server.close();
    }
  });
});

// Serves `files` (name -> text or bytes) over http on a free port.
async function serve(files) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname.slice(1));
    if (!(name in files)) { response.writeHead(404).end(); return; }
    const type = name.endsWith('.html') ? 'text/html; charset=utf-8' : name.endsWith('.js') ? 'text/javascript' : 'application/xml';
    response.writeHead(200, { 'content-type': type }).end(files[name]);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

// The package the page exports at `hash`, as its files.
async function exported(hash) {
  const { page, seen } = await open(browser, hash, { width: 1280, height: 800 });
  await click(page, '#class summary');
  const [download] = await Promise.all([page.waitForEvent('download'), click(page, '#export-scorm')]);
  assert.match(await text(page, '#class-said'), /^SCORM package saved as [a-z-]+\.zip \(\d+ KB\)\.$/);
  const file = await download.path();
  // This machine's own zip reader, where it has one, accepts it too.
  if (spawnSync('unzip', ['-v'], { stdio: 'ignore' }).error === undefined) assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);
  const bytes = new Uint8Array(readFileSync(file));
  assertStayedHome(seen);
  return { page, name: download.suggestedFilename(), files: Object.fromEntries(unzip(bytes).map(({ name, data }) => [name, Buffer.from(data)])) };
}

// An LMS: scorm-again's SCORM 1.2 run-time as window.API, framing the
// package's launch file. Its CMI data model is read from the host.
const HOST = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>LMS</title>
<script src="scorm12.js"></script><script>window.API = new Scorm12API({ logLevel: 5 });
const mastery = new URLSearchParams(location.search).get('mastery');
if (mastery) API.cmi.student_data.mastery_score = mastery;</script></head>
<body><iframe name="sco" src="index.html" width="900" height="600" title="the lesson"></iframe></body></html>`;
const cmi = (host) => host.evaluate(() => ({
  raw: API.cmi.core.score.raw, min: API.cmi.core.score.min, max: API.cmi.core.score.max,
  status: API.cmi.core.lesson_status, initialized: API.isInitialized(), terminated: API.isTerminated(),
}));

describe('the SCORM package', () => {
  test('holds a SCORM 1.2 manifest, a launch file and the page, and the page runs from it in an LMS that records the score', async () => {
    // Exported at step 4, a lesson still opens at its start: learners
    // would otherwise find the questions before step 4 forfeited.
    const { page, name, files } = await exported('#lesson&step=4');
    assert.equal(name, 'block-deque-lesson-scorm.zip');
    assert.deepEqual(Object.keys(files).sort(), ['explorer.html', 'imsmanifest.xml', 'index.html']);
    const manifest = await page.evaluate((xml) => {
      const doc = new DOMParser().parseFromString(xml, 'application/xml');
      if (doc.querySelector('parsererror')) return { error: doc.querySelector('parsererror').textContent };
      const ADLCP = 'http://www.adlnet.org/xsd/adlcp_rootv1p2';
      const all = (tag) => [...doc.getElementsByTagName(tag)];
      return {
        root: [doc.documentElement.localName, doc.documentElement.namespaceURI],
        schema: [all('schema')[0].textContent, all('schemaversion')[0].textContent],
        organizations: all('organization').length,
        items: all('item').map((item) => [item.getAttribute('identifierref'), item.getElementsByTagNameNS(ADLCP, 'masteryscore')[0]?.textContent]),
        resources: all('resource').map((r) => [r.getAttribute('identifier'), r.getAttributeNS(ADLCP, 'scormtype'), r.getAttribute('href')]),
        files: all('file').map((f) => f.getAttribute('href')),
      };
    }, files['imsmanifest.xml'].toString());
    assert.deepEqual(manifest, {
      root: ['manifest', 'http://www.imsproject.org/xsd/imscp_rootv1p1p2'],
      schema: ['ADL SCORM', '1.2'],
      organizations: 1,
      items: [['sco', '80']],
      resources: [['sco', 'sco', 'index.html']],
      files: ['index.html', 'explorer.html'],
    });
    for (const file of manifest.files) assert.ok(file in files, `${file} is in the zip`);

    const lms = await serve({ ...files, 'host.html': HOST, 'scorm12.js': readFileSync(new URL('../../node_modules/scorm-again/dist/scorm12.js', import.meta.url)) });
    const host = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    const errors = [];
    host.on('pageerror', (error) => errors.push(String(error)));
    try {
      await host.goto(`${lms.url}host.html`);
      const sco = () => host.frame('sco');
      await until(host, () => window.frames.sco?.document.body?.dataset.ready === 'true');
      // The launch file opened the page at the view exported.
      assert.equal(new URL(sco().url()).pathname, '/explorer.html');
      assert.match(files['index.html'].toString(), /location\.replace\("explorer\.html#lesson"\)/);
      assert.match(await text(sco(), '#where'), /^Step 0 of/);
      assert.ok(!(await shown(sco(), '[data-lesson=again]')), 'no second attempt inside the LMS');
      // The lesson player has published its score as the lesson opened:
      // nothing right yet, and questions left.
      await until(host, () => API.cmi.core.score.raw !== '');
      assert.deepEqual(await cmi(host), { raw: '0', min: '0', max: '100', status: 'incomplete', initialized: true, terminated: false });
      const score = (detail) => sco().evaluate((d) => document.dispatchEvent(new CustomEvent('lesson-score', { detail: d })), detail);
      await score({ right: 1, asked: 2, total: 4, finished: false });
      assert.deepEqual(await cmi(host), { raw: '25', min: '0', max: '100', status: 'incomplete', initialized: true, terminated: false });
      // 3 of 4 is 75%, under the mastery score of 80.
      await score({ right: 3, asked: 4, total: 4, finished: true });
      assert.deepEqual(await cmi(host), { raw: '75', min: '0', max: '100', status: 'failed', initialized: true, terminated: false });
      // Leaving the page ends the session, the score kept.
      await sco().goto('about:blank');
      await until(host, () => API.isTerminated());
      assert.deepEqual(await cmi(host), { raw: '75', min: '0', max: '100', status: 'failed', initialized: false, terminated: true });
      // An LMS's own mastery score wins: 75% passes at 70.
      await host.goto(`${lms.url}host.html?mastery=70`);
      await until(host, () => window.frames.sco?.document.body?.dataset.ready === 'true');
      await score({ right: 3, asked: 4, total: 4, finished: true });
      assert.deepEqual(await cmi(host), { raw: '75', min: '0', max: '100', status: 'passed', initialized: true, terminated: false });
      assert.deepEqual(errors, []);
    } finally {
      await host.close();
      await lms.close();
    }
  });

  test('a script passes with every question right, is completed without questions, and the page outside an LMS stays as it was', async () => {
    const { files } = await exported(own('push_back 1\npush_back 2\n', 1));
    const lms = await serve({ ...files, 'host.html': HOST, 'scorm12.js': readFileSync(new URL('../../node_modules/scorm-again/dist/scorm12.js', import.meta.url)) });
    const host = await browser.newPage();
    try {
      await host.goto(`${lms.url}host.html`);
      await until(host, () => window.frames.sco?.document.body?.dataset.ready === 'true');
      assert.match(await text(host.frame('sco'), '#where'), /^Step 1 of 2: push_back 1/);
      // Nothing to score: completed once opened.
      assert.equal((await cmi(host)).status, 'completed');
      await host.frame('sco').evaluate(() => document.dispatchEvent(new CustomEvent('lesson-score', { detail: { right: 2, asked: 2, total: 2, finished: true } })));
      assert.deepEqual(await cmi(host), { raw: '100', min: '0', max: '100', status: 'passed', initialized: true, terminated: false });
      // The packaged page, opened alone: no LMS, no error.
      const alone = await browser.newPage();
      const errors = [];
      alone.on('pageerror', (error) => errors.push(String(error)));
      await alone.goto(`${lms.url}explorer.html#step=2`);  // the demonstration's
      await ready(alone);
      await alone.evaluate(() => document.dispatchEvent(new CustomEvent('lesson-score', { detail: { right: 0, asked: 1, total: 1, finished: true } })));
      assert.match(await text(alone, '#where'), /^Step 2 of 155/);
      assert.deepEqual(errors, []);
      await alone.close();
    } finally {
      await host.close();
      await lms.close();
    }
  });
});
