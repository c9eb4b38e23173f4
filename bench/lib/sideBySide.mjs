// Prints the summary rows of two bench runs (BENCH_ROWS_OUT files) side by side, matched by the
// figure's name; a figure only one run has shows "—" on the other side.
// Usage: node bench/lib/sideBySide.mjs LABEL_A a.json LABEL_B b.json
import { readFileSync } from 'node:fs';
import { table } from './table.mjs';

const [labelA, fileA, labelB, fileB] = process.argv.slice(2);
if (!fileB) {
  console.error('usage: node bench/lib/sideBySide.mjs LABEL_A a.json LABEL_B b.json');
  process.exit(2);
}
const read = (f) => JSON.parse(readFileSync(f, 'utf8')).rows;
const a = read(fileA);
const b = read(fileB);
const byName = (rows) => new Map(rows.map((r) => [r[0], r]));
const mapA = byName(a);
const mapB = byName(b);
const names = [...mapA.keys(), ...[...mapB.keys()].filter((n) => !mapA.has(n))];
const cell = (r) => (r ? [r[1], r[2]].filter(Boolean).join('; ') : '—');
console.log(
  table(
    names.map((n) => [n, cell(mapA.get(n)), cell(mapB.get(n))]),
    ['figure (same desktop)', labelA, labelB],
  ),
);
