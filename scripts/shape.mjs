#!/usr/bin/env node
// The project's shape from its tracked sources: the folders, which folder imports which (with
// the cycles among them), and the largest functions. `scripts/shape.sh` runs it;
// `--section tree|imports|functions` prints one part, `--top N` sizes the function list,
// `--repo DIR` reads another checkout.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
// --repo DIR reads another checkout (an older commit's worktree, say) with this copy's tools.
const root = path.resolve(option('--repo', here));
const section = option('--section', 'all');
const top = Number(option('--top', '25'));

const files = execFileSync('git', ['ls-files'], { cwd: root, encoding: 'utf8' })
  .split('\n')
  .filter(Boolean)
  .filter((f) => !f.startsWith('pages/assets/') && !f.includes('/vendor/'));
const tracked = new Set(files);
const read = (f) => readFileSync(path.join(root, f), 'utf8');

const isScript = (f) => /\.(ts|tsx|mjs|js)$/.test(f) && !f.endsWith('.d.ts');
const isCpp = (f) => /\.(cpp|h|hpp)$/.test(f);
const isSource = (f) => isScript(f) || isCpp(f);

// A unit is the folder a file sits in; the tests beside a folder's code (`*.test.*`, a host
// library's tests/) are a unit of their own, "<folder> [tests]": tests may use a test kit that
// uses the code they test without that being a loop in the code.
function unitOf(file) {
  const dir = path.dirname(file);
  if (dir.startsWith('host/src/') && dir.endsWith('/tests')) return `${dir.slice(0, -6)} [tests]`;
  return /\.test\.[a-z]+$/.test(file) ? `${dir} [tests]` : dir;
}

function resolveScript(from, spec) {
  let base;
  if (spec.startsWith('@shared/')) base = path.join('pages/shared', spec.slice(8));
  else if (spec.startsWith('.')) base = path.join(path.dirname(from), spec);
  else return null;
  const tries = [
    base,
    ...['.ts', '.tsx', '.mjs', '.js'].map((e) => base + e),
    ...['index.ts', 'index.tsx', 'index.mjs'].map((e) => path.join(base, e)),
  ];
  return tries.find((t) => tracked.has(t)) ?? null;
}

function resolveInclude(from, spec, byName) {
  const near = path.join(path.dirname(from), spec);
  if (tracked.has(near)) return near;
  for (const base of ['host/src', 'game-server/src', 'game-server']) {
    const p = path.join(base, spec);
    if (tracked.has(p)) return p;
  }
  const hits = byName.get(path.basename(spec)) ?? [];
  const sameTree = hits.filter((h) => h.split('/')[0] === from.split('/')[0]);
  return sameTree.length === 1 ? sameTree[0] : null;
}

function importEdges() {
  const byName = new Map();
  for (const f of files.filter(isCpp)) {
    const k = path.basename(f);
    byName.set(k, [...(byName.get(k) ?? []), f]);
  }
  const edges = new Map();
  const add = (a, b) => {
    if (a === b) return;
    const key = `${a}\u0000${b}`;
    edges.set(key, (edges.get(key) ?? 0) + 1);
  };
  for (const f of files.filter(isSource)) {
    const text = read(f);
    if (isScript(f)) {
      const re =
        /(?:import|export)\s[^'"]*?from\s*['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)|^import\s+['"]([^'"]+)['"]/gm;
      for (const m of text.matchAll(re)) {
        const to = resolveScript(f, m[1] ?? m[2] ?? m[3]);
        if (to) add(unitOf(f), unitOf(to));
      }
    } else {
      for (const m of text.matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)) {
        const to = resolveInclude(f, m[1], byName);
        if (to) add(unitOf(f), unitOf(to));
      }
    }
  }
  return [...edges].map(([k, n]) => {
    const [from, to] = k.split('\u0000');
    return { from, to, n };
  });
}

// Tarjan's strongly connected components: every component of more than one unit is a cycle.
function cycles(edges) {
  const next = new Map();
  for (const { from, to } of edges) next.set(from, [...(next.get(from) ?? []), to]);
  const nodes = [...new Set(edges.flatMap((e) => [e.from, e.to]))].sort();
  let index = 0;
  const idx = new Map();
  const low = new Map();
  const stack = [];
  const on = new Set();
  const out = [];
  const visit = (v) => {
    idx.set(v, index);
    low.set(v, index++);
    stack.push(v);
    on.add(v);
    for (const w of next.get(v) ?? []) {
      if (!idx.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (on.has(w)) low.set(v, Math.min(low.get(v), idx.get(w)));
    }
    if (low.get(v) === idx.get(v)) {
      const comp = [];
      let w;
      do {
        w = stack.pop();
        on.delete(w);
        comp.push(w);
      } while (w !== v);
      if (comp.length > 1) out.push(comp.sort());
    }
  };
  for (const v of nodes) if (!idx.has(v)) visit(v);
  return out;
}

function printTree() {
  const units = new Map();
  for (const f of files.filter(isSource)) {
    const u = path.dirname(f);
    const lines = read(f).split('\n').length;
    const cur = units.get(u) ?? { files: 0, lines: 0 };
    units.set(u, { files: cur.files + 1, lines: cur.lines + lines });
  }
  console.log('## Folders (source files, lines)\n');
  for (const [u, { files: n, lines }] of [...units].sort(([a], [b]) => a.localeCompare(b)))
    console.log(`${u.padEnd(44)} ${String(n).padStart(4)} ${String(lines).padStart(7)}`);
  console.log();
}

function printImports() {
  const edges = importEdges().sort((a, b) => a.from.localeCompare(b.from) || a.to.localeCompare(b.to));
  console.log('## Imports between folders (from -> to: number of imports)\n');
  let last = '';
  for (const { from, to, n } of edges) {
    if (from !== last) console.log(from);
    last = from;
    console.log(`    -> ${to} (${n})`);
  }
  const top = (u) => u.split('/')[0];
  const crossTop = edges.filter(({ from, to }) => top(from) !== top(to));
  console.log('\n## Imports between top-level folders\n');
  if (!crossTop.length) console.log('none');
  for (const { from, to, n } of crossTop) console.log(`${from} -> ${to} (${n})`);
  console.log('\n## Cycles between folders\n');
  const found = cycles(edges);
  if (!found.length) console.log('none');
  for (const c of found) console.log(c.join(' <-> '));
  console.log();
}

function scriptFunctions() {
  const require = createRequire(path.join(here, 'package.json'));
  const ts = require('typescript');
  const out = [];
  for (const f of files.filter(isScript)) {
    const text = read(f);
    const src = ts.createSourceFile(f, text, ts.ScriptTarget.Latest, true);
    const nameOf = (node) => {
      if (node.name) return node.name.getText(src);
      const p = node.parent;
      if (p && (ts.isVariableDeclaration(p) || ts.isPropertyAssignment(p) || ts.isPropertyDeclaration(p)))
        return p.name.getText(src);
      if (p && ts.isCallExpression(p)) return `${p.expression.getText(src).slice(0, 30)}(…)`;
      return '(anonymous)';
    };
    const walk = (node) => {
      if (
        ts.isFunctionDeclaration(node) ||
        ts.isMethodDeclaration(node) ||
        ts.isConstructorDeclaration(node) ||
        ts.isFunctionExpression(node) ||
        ts.isArrowFunction(node) ||
        ts.isGetAccessor(node)
      ) {
        const start = src.getLineAndCharacterOfPosition(node.getStart(src)).line + 1;
        const end = src.getLineAndCharacterOfPosition(node.getEnd()).line + 1;
        const name = ts.isConstructorDeclaration(node) ? 'constructor' : nameOf(node);
        out.push({ file: f, name, start, lines: end - start + 1 });
      }
      ts.forEachChild(node, walk);
    };
    walk(src);
  }
  return out;
}

function cppFunctions() {
  const cpp = files.filter(isCpp);
  let text;
  try {
    text = execFileSync(
      'ctags',
      ['-x', '--_xformat=%n %{end} %N %F', '--fields=+ne', '--kinds-C++=f', '--language-force=C++', ...cpp],
      { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'ignore'] },
    );
  } catch {
    console.log('(C++ functions left out: ctags not found; Debian package universal-ctags)\n');
    return [];
  }
  return (
    text
      .split('\n')
      .filter(Boolean)
      .map((l) => l.split(' '))
      .filter(([, end]) => end !== '')
      // ctags names a lambda "__anon…"; its lines already count in the function around it.
      .filter(([, , name]) => !name.startsWith('__anon'))
      .map(([start, end, name, file]) => ({ file, name, start: +start, lines: +end - +start + 1 }))
  );
}

function printFunctions() {
  // Tests are left out: a test body's length says little about the code's shape.
  const isTest = (f) => /(\.test\.|_test\.cpp|\/tests\/)/.test(f);
  const all = [...scriptFunctions(), ...cppFunctions()].filter((x) => !isTest(x.file));
  all.sort((a, b) => b.lines - a.lines || a.file.localeCompare(b.file));
  console.log(`## Largest functions outside tests (top ${top})\n`);
  for (const { file, name, start, lines } of all.slice(0, top))
    console.log(`${String(lines).padStart(5)}  ${file}:${start}  ${name}`);
  const over = (n) => all.filter((x) => x.lines > n).length;
  console.log(`\nfunctions over 40 lines: ${over(40)}, over 80: ${over(80)}, over 120: ${over(120)}\n`);
}

if (section === 'all' || section === 'tree') printTree();
if (section === 'all' || section === 'imports') printImports();
if (section === 'all' || section === 'functions') printFunctions();
