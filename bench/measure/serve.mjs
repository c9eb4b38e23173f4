// Serve times of the embedded page files, from the vexal-bench-serve program.
import { execFileSync } from 'node:child_process';

export function measureServe(binary, runs = 200) {
  const text = execFileSync(binary, [String(runs)], { encoding: 'utf8' });
  const rows = [];
  for (const line of text.split('\n')) {
    const m = /^(\/\S+)\s+(\d+)\s+(\d+)\s+([\d.]+)\s+([\d.]+)/.exec(line);
    if (m) rows.push({ key: m[1], bytes: +m[2], brotli: +m[3], medianUs: +m[4], p90Us: +m[5] });
  }
  rows.sort((a, b) => b.bytes - a.bytes);
  const total = /sum of medians ([\d.]+)/.exec(text);
  return { largest: rows[0], files: rows.length, sumMedianUs: total ? +total[1] : NaN, text };
}
