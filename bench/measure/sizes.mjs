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
    const doc = ((nav && nav.name) || location.href).replace(/^[a-z-]+:\/\/[^/]*/, '').split(/[?#]/)[0] || '/';
    const paths = [doc === '/' ? '/index.html' : doc];
    for (const e of performance.getEntriesByType('resource')) {
      const u = new URL(e.name, location.href);
      if (u.origin === location.origin) paths.push(u.pathname);
    }
    for (const el of document.querySelectorAll('script[src],link[href]')) {
      const u = new URL(el.getAttribute('src') ?? el.getAttribute('href'), location.href);
      if (u.origin === location.origin) paths.push(u.pathname);
    }
    // Custom-scheme loads get no resource timing entries: add pictures and fonts in use.
    for (const img of document.images) if (img.currentSrc) paths.push(img.currentSrc);
    for (const el of document.querySelectorAll('*')) {
      for (const m of getComputedStyle(el).backgroundImage.matchAll(/url\("?([^")]+)"?\)/g)) paths.push(m[1]);
    }
    const loadedFamilies = new Set(
      [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')),
    );
    for (const sheet of document.styleSheets) {
      let rules = [];
      try {
        rules = [...sheet.cssRules];
      } catch {}
      for (const r of rules) {
        if (!(r instanceof CSSFontFaceRule)) continue;
        if (!loadedFamilies.has(r.style.getPropertyValue('font-family').replace(/"/g, '').trim())) continue;
        const m = /url\("?([^")]+)"?\)/.exec(r.style.getPropertyValue('src'));
        if (m) paths.push(new URL(m[1], sheet.href ?? location.href).href);
      }
    }
    return [...new Set(paths.map((p) => p.replace(/^[a-z-]+:\/\/[^/]*/, '').split(/[?#]/)[0]))];
  });
}

/** Sums the brotli sizes of `paths`: code (html/js/css) and everything. */
export function sumSizes(sizes, paths) {
  const res = { code: 0, all: 0, files: 0, missing: [] };
  for (const p of paths) {
    // Client-side routes (/login) are served the console's index.html.
    const s = sizes.get(p) ?? (!/\.[a-z0-9]+$/i.test(p) ? sizes.get('/index.html') : undefined);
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
