// Brotli sizes of the page build: every file of dist/, and per entry page the files that
// the page actually loaded (its resource timing entries, read from the running app).
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

export function brotliSizes(distDir) {
  const out = new Map();
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const p = join(dir, name);
      if (statSync(p).isDirectory()) walk(p);
      else {
        const raw = readFileSync(p);
        const br = brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
        out.set('/' + relative(distDir, p), { raw: raw.length, br });
      }
    }
  };
  walk(distDir);
  return out;
}

/** Paths under the page origin that the page has loaded: its document and its resources. */
export async function loadedPaths(page) {
  return page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const doc = new URL(nav ? nav.name : location.href).pathname;
    const paths = [doc === '/' ? '/index.html' : doc];
    for (const e of performance.getEntriesByType('resource')) {
      const u = new URL(e.name, location.href);
      if (u.origin === location.origin) paths.push(u.pathname);
    }
    for (const el of document.querySelectorAll('script[src],link[href]')) {
      const u = new URL(el.getAttribute('src') ?? el.getAttribute('href'), location.href);
      if (u.origin === location.origin) paths.push(u.pathname);
    }
    return [...new Set(paths)];
  });
}

/** Sums the brotli sizes of `paths`: code (html/js/css) and everything. */
export function sumSizes(sizes, paths) {
  const res = { code: 0, all: 0, files: 0, missing: [] };
  for (const p of paths) {
    const s = sizes.get(p);
    if (!s) {
      res.missing.push(p);
      continue;
    }
    res.files++;
    res.all += s.br;
    if (/\.(html|js|css)$/.test(p)) res.code += s.br;
  }
  return res;
}
