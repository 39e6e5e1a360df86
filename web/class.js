// Taking the page to class: the embed layout (#embed, with stores= and
// chart), the <iframe> code that embeds the view shown, the SCORM 1.2
// package of the page set to open that view, and, inside an LMS, the
// lesson's score reported to it.

import { download, el } from './dom.js';
import { hashOf } from './navigation.js';
import { zip } from './zip.js';

// The page as it came, before anything here changes it: this module is the
// bundle's first, so the document is as parsed up to the bundle. What
// follows the bundle (the engine's parts) is parsed later and never
// changed, so it is added when the package is made. outerHTML gives the
// same page from file: and http: alike, where fetching itself would be
// refused.
const BUNDLE = document.currentScript;
const PARSED = document.documentElement.outerHTML;
function pageSource() {
  const rest = document.createElement('div');
  for (let node = BUNDLE?.nextSibling; node; node = node.nextSibling) rest.append(node.cloneNode(true));
  return `<!doctype html>\n${PARSED.replace(/<\/body><\/html>$/, () => `${rest.innerHTML}</body></html>`)}`;
}

// A lesson passed with this share of its questions right, unless the LMS
// gives its own mastery score (cmi.student_data.mastery_score).
export const MASTERY = 80;
// The link's fields this part owns, which the address keeps (navigation.js).
const KEPT = ['embed', 'stores', 'chart'];
// A lesson's field, which the page's lesson player keeps in the address.
const LESSON = 'lesson';

const $ = (id) => document.getElementById(id);

// What this part reads of the address, read once as it comes (it may be
// megabytes long): before the page's own hashchange handler runs, as this
// module is evaluated before the page is wired.
let kept = [];       // the fields of KEPT it has, in order
let lesson = null;   // its lesson field, as it came
function readAddress() {
  const given = new URLSearchParams(location.hash.slice(1));
  kept = KEPT.filter((key) => given.has(key)).map((key) => [key, given.get(key)]);
  lesson = given.get(LESSON);
  // The layout follows it: in #embed, only the picture and the stepping
  // controls, and the chart when asked for (#embed&chart).
  document.body.classList.toggle('embed', given.has('embed'));
  document.body.classList.toggle('embed-chart', given.has('chart'));
}
readAddress();
window.addEventListener('hashchange', readAddress);

// The fields of the address this part keeps, in order.
export const keptFields = () => kept;

// The stores the link asks for, as the engine takes them ("list,queue"),
// or "all".
export function storesAsked() {
  const stores = kept.find(([key]) => key === 'stores')?.[1];
  return stores === undefined || stores === '' ? 'all' : stores;
}

// Why the page refuses the stores the link asks for, or '': each name must
// be one of `names` (the stores of the page's engine). The engine refuses
// them too; this says it in the link's terms.
export function storesRefusal(stores, names) {
  if (stores === 'all' || names.length === 0) return '';
  const unknown = stores.split(',').filter((name) => !names.includes(name));
  if (unknown.length === 0) return '';
  return `This link asks for stores=${stores}, but ${unknown.map((name) => JSON.stringify(name)).join(' and ')} ` +
    `${unknown.length === 1 ? 'is no store' : 'are no stores'} of this page (its stores: ${names.join(', ')}). Nothing was run.`;
}

const escapeAttribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The <iframe> element that shows `src`, 900 by 600, named by `title`.
export const iframeCode = (src, title) =>
  `<iframe src="${escapeAttribute(src)}" width="900" height="600" title="${escapeAttribute(title)}"></iframe>`;

// imsmanifest.xml of a SCORM 1.2 package: one organization, one item, one
// SCO launched by `launch`, holding `files`.
export function manifest(title, launch, files, mastery) {
  const t = escapeText(title);
  return `<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="block-deque-explorer" version="1.0"
  xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
  xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
  xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="organization">
    <organization identifier="organization">
      <title>${t}</title>
      <item identifier="item" identifierref="sco" isvisible="true">
        <title>${t}</title>${mastery === null ? '' : `\n        <adlcp:masteryscore>${mastery}</adlcp:masteryscore>`}
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="sco" type="webcontent" adlcp:scormtype="sco" href="${escapeAttribute(launch)}">
${files.map((file) => `      <file href="${escapeAttribute(file)}"/>`).join('\n')}
    </resource>
  </resources>
</manifest>
`;
}

// The launch file: not every LMS keeps a fragment on a resource's href, so
// the view's hash is baked in here and the page opened with it, in the
// same frame (where the LMS's API is found as from the launch file).
export function launchPage(title, target) {
  const href = escapeAttribute(target);
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>${escapeText(title)}</title>
<meta http-equiv="refresh" content="0; url=${href}">
<script>location.replace(${JSON.stringify(target).replace(/</g, '\\u003c')});</script>
</head>
<body><p><a href="${href}">Open the explorer</a></p></body>
</html>
`;
}

// The package's files: the manifest, the launch file and the page itself.
export function scormFiles(title, hash, lesson) {
  const files = ['index.html', 'explorer.html'];
  return [
    { name: 'imsmanifest.xml', data: manifest(title, files[0], files, lesson ? MASTERY : null) },
    { name: files[0], data: launchPage(title, files[1] + hash) },
    { name: files[1], data: pageSource() },
  ];
}

// The LMS's SCORM 1.2 API: window.API on this window or one of its
// parents, then on the opener's chain, as the SCORM 1.2 run-time finds it.
// A window of another origin is passed over.
function findApi() {
  const up = (win) => {
    for (let depth = 0; win && depth < 8; depth++) {
      try { if (win.API && typeof win.API.LMSInitialize === 'function') return win.API; } catch { /* another origin */ }
      if (win.parent === win) break;
      win = win.parent;
    }
    return null;
  };
  let opener = null;
  try { opener = window.opener; } catch { /* another origin */ }
  return up(window) ?? (opener ? up(opener) : null);
}

// Inside an LMS: the session starts as the page opens and ends as it
// closes; each lesson score is reported as a percentage of the lesson's
// questions answered right (score.raw from 0 to 100), the status
// incomplete until every question is answered or forfeited, then passed or
// failed against the mastery score. A page without a lesson is completed
// once opened. Outside an LMS this does nothing.
export function reportToLms() {
  const api = findApi();
  if (!api) return null;
  const call = (name, ...args) => { try { return String(api[name](...args)); } catch { return 'false'; } };
  if (call('LMSInitialize', '') !== 'true') return null;
  // A graded attempt is one attempt: the LMS keeps its score, so the
  // lesson cannot be cleared and taken again from inside it.
  for (const again of document.querySelectorAll('[data-lesson="again"]')) again.hidden = true;
  const given = Number.parseFloat(call('LMSGetValue', 'cmi.student_data.mastery_score'));
  const mastery = Number.isFinite(given) ? given : MASTERY;
  const status = call('LMSGetValue', 'cmi.core.lesson_status');
  if (status !== 'passed' && status !== 'failed' && status !== 'completed') {
    call('LMSSetValue', 'cmi.core.lesson_status', lesson !== null ? 'incomplete' : 'completed');
    call('LMSCommit', '');
  }
  document.addEventListener('lesson-score', ({ detail: { right, total, finished } }) => {
    if (total > 0) {
      const raw = Math.round((100 * right) / total);
      call('LMSSetValue', 'cmi.core.score.min', '0');
      call('LMSSetValue', 'cmi.core.score.max', '100');
      call('LMSSetValue', 'cmi.core.score.raw', String(raw));
      call('LMSSetValue', 'cmi.core.lesson_status', !finished ? 'incomplete' : raw >= mastery ? 'passed' : 'failed');
    } else if (finished) {
      call('LMSSetValue', 'cmi.core.lesson_status', 'completed');
    }
    call('LMSCommit', '');
  });
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    call('LMSCommit', '');
    call('LMSFinish', '');
  };
  window.addEventListener('pagehide', end);
  window.addEventListener('beforeunload', end);
  return api;
}

// The controls: the stores to embed, "Copy embed code" with the code in a
// read-only field beside it, and "Export SCORM package". `page`: link()
// (the address of the view shown, as a hash), names() (the stores shown)
// and title(lesson) (what the view is, in words; `lesson`: a lesson is open).
export function wireClass(page) {
  const box = $('class');
  const field = $('embed-code');
  const said = $('class-said');
  const choices = $('embed-stores');
  const say = (text) => { said.textContent = said.textContent === text ? `${text}\u00a0` : text; };
  // The view shown, as a link's fields, without the layout's. A lesson
  // goes to learners from its start: opened at the teacher's step, every
  // question before it would be forfeited.
  const view = () => {
    const params = new URLSearchParams(page.link().slice(1));
    for (const key of KEPT) params.delete(key);
    if (params.has(LESSON) || params.has('practice')) { params.delete('step'); params.delete('move'); }
    return params;
  };
  const chosen = () => [...choices.querySelectorAll('input:checked')].map((box) => box.value);
  const src = () => {
    const names = chosen();
    const params = new URLSearchParams([['embed', '']]);
    const all = page.names();
    if (storesAsked() !== 'all' || names.length !== all.length) params.set('stores', names.join(','));
    for (const [key, value] of view()) params.set(key, value);
    return location.href.split('#')[0] + hashOf(params);
  };
  const title = () => `Block deque explorer: ${page.title(view().has(LESSON))}`;
  const code = () => (chosen().length === 0 ? '' : iframeCode(src(), title()));
  const refresh = () => {
    const names = page.names();
    if (choices.dataset.names !== names.join(',')) {
      choices.dataset.names = names.join(',');
      choices.replaceChildren(...names.map((name) => {
        const label = el('label');
        label.append(el('input', { type: 'checkbox', value: name, checked: '' }), ` ${name}`);
        return label;
      }));
    }
    const text = code();
    field.value = text || 'Choose at least one store to embed.';
    $('copy-embed').disabled = text === '';
  };
  $('file-note').hidden = location.protocol !== 'file:';
  box.addEventListener('toggle', refresh);
  choices.addEventListener('change', refresh);
  field.addEventListener('focus', () => { refresh(); field.select(); });
  $('copy-embed').onclick = async () => {
    refresh();
    const text = field.value;
    try {
      await navigator.clipboard.writeText(text);
      say('Embed code copied.');
    } catch {
      field.focus();
      field.select();
      say('The browser refused the clipboard: the embed code is selected in the field, to copy by hand.');
    }
  };
  $('export-scorm').onclick = () => {
    const params = view();
    const bytes = zip(scormFiles(title(), hashOf(params), params.has(LESSON)));
    const name = params.has(LESSON) ? 'block-deque-lesson-scorm.zip' : 'block-deque-scorm.zip';
    download(name, bytes, 'application/zip');
    say(`SCORM package saved as ${name} (${Math.round(bytes.length / 1024)} KB).`);
  };
  // Brought to the view shown while open: a moment after the last step,
  // as the address is (a long script's link costs to write).
  let timer = null;
  return () => {
    if (!box.open) return;
    clearTimeout(timer);
    timer = setTimeout(refresh, 200);
  };
}
