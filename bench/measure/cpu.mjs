// CPU use of chosen processes over a window of time, sampled in slices: the whole-window
// percentage (of one core) and the distribution over slices.
import { CLK_TCK, cpuTicks } from '../../testkit/procfs.mjs';
import { sleep } from '../../testkit/net.mjs';
import { mean, median, quantile } from '../lib/stats.mjs';

// A process gone in the window counts what it had used when last seen.
const ticksOf = (pids, seen) =>
  [pids]
    .flat()
    .map((pid) => {
      const t = cpuTicks(pid);
      if (t !== null) seen.set(pid, t);
      return seen.get(pid) ?? 0;
    })
    .reduce((a, b) => a + b, 0);

/**
 * procs: { name: pid or [pids] } (a list is summed, e.g. a whole process tree). Returns
 * { name: { pct, sliceMedian, sliceP95, sliceMax } }.
 */
export async function measureCpu(procs, { seconds = 60, sliceSeconds = 5 } = {}) {
  const names = Object.keys(procs);
  const seen = new Map();
  const ticks = (pids) => ticksOf(pids, seen);
  const slices = Object.fromEntries(names.map((n) => [n, []]));
  const first = Object.fromEntries(names.map((n) => [n, ticks(procs[n])]));
  let prev = { ...first, at: performance.now() };
  const start = prev.at;
  while (performance.now() - start < seconds * 1000) {
    await sleep(sliceSeconds * 1000);
    const now = performance.now();
    for (const n of names) {
      const t = ticks(procs[n]);
      slices[n].push((((t - prev[n]) / CLK_TCK) * 100000) / (now - prev.at));
      prev[n] = t;
    }
    prev.at = now;
  }
  const elapsed = prev.at - start;
  const out = {};
  for (const n of names) {
    out[n] = {
      pct: (((prev[n] - first[n]) / CLK_TCK) * 100000) / elapsed,
      sliceMedian: median(slices[n]),
      sliceP95: quantile(slices[n], 0.95),
      sliceMax: Math.max(...slices[n]),
      slices: slices[n].length,
      meanCheck: mean(slices[n]),
    };
  }
  return out;
}
