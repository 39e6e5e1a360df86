// Every relative link and image in README.md and docs/*.md names a file or
// folder of the tree, and every link to a heading (#anchor), in the same
// page or another, names a heading that page has. Code (fenced or inline)
// is not read for links.
// Usage: node tests/doc_links.mjs [SOURCE_DIR]
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = process.argv[2] || path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const pages = ['README.md', ...readdirSync(path.join(root, 'docs'))
  .filter((name) => name.endsWith('.md')).map((name) => `docs/${name}`)];

// The page's lines outside fenced code, with inline code removed.
const prose = (page) => {
  let fence = false;
  return readFileSync(path.join(root, page), 'utf8').split('\n').filter((line) => {
    if (line.startsWith('```')) fence = !fence;
    return !fence && !line.startsWith('```');
  }).map((line) => line.replace(/`[^`]*`/g, ''));
};

// GitHub's anchors for a page's headings: lower case, punctuation other
// than - and _ dropped, spaces as -, a repeated heading numbered.
const anchors = (page) => {
  const seen = new Map();
  const found = new Set();
  for (const line of prose(page)) {
    const heading = /^#{1,6} (.*)/.exec(line);
    if (!heading) continue;
    const slug = heading[1].trim().toLowerCase().replace(/[^\p{L}\p{N}_\- ]/gu, '').replace(/ /g, '-');
    const n = seen.get(slug) || 0;
    seen.set(slug, n + 1);
    found.add(n === 0 ? slug : `${slug}-${n}`);
  }
  return found;
};

const bad = new Set();
for (const page of pages) {
  for (const [, target] of prose(page).join('\n').matchAll(/\]\(([^)\s]+)\)/g)) {
    if (/^[a-z]+:/.test(target)) continue;  // http:, mailto: and the like
    const [file, anchor] = target.split('#');
    const resolved = file ? path.normalize(path.join(path.dirname(page), file)) : page;
    if (!existsSync(path.join(root, resolved))) {
      bad.add(`${page}: ${target}: no such file`);
    } else if (anchor && resolved.endsWith('.md') && !anchors(resolved).has(anchor)) {
      bad.add(`${page}: ${target}: no such heading`);
    }
  }
}
for (const line of bad) console.error(line);
process.exitCode = bad.size ? 1 : 0;
