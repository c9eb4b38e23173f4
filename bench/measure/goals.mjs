// The drawing goals on a two-core PC without a GPU, for two builds of the app measured in one
// run: four 1080p TVs (scale.mjs: at rest with 0 to 4 displays, then all four through the same
// draw) and one 4K TV at rest (uhd.mjs), each build in turn on fresh desktops. Prints one table:
// each goal's figure before and after.
//
// Goals: four displays drawing at once, rAF interval p95 ≤ 33 ms and max ≤ 100 ms on every
// display; four displays at rest ≤ 8 % of a core (whole app); one 4K display at rest ≤ 5 %;
// PSS added per 1080p display ≤ 50 MiB. Both rest figures are measured again with the
// progress bar taken off the pages: what the bar's pixel steps cost.
//
// Standalone: BENCH_BEFORE=/path/to/other/build scripts/isolated.sh node bench/measure/goals.mjs
import { fmt, median, mib, quantile } from '../lib/stats.mjs';
import { measureScale, sum } from './scale.mjs';
import { measureUhdRest } from './uhd.mjs';
import { APP } from '../../testkit/paths.mjs';

/** The goal figures of one build. */
async function measureBuild(bin, log) {
  log(`== goals: ${bin}`);
  const scale = await measureScale({ bin, barless: true, log });
  const uhd = await measureUhdRest({ bin, barless: true, log });
  // A display that drew no frame at all counts as missing the goal.
  const p95s = scale.draw.frames.map((d) => (d.length ? quantile(d, 0.95) : Infinity));
  const maxes = scale.draw.frames.map((d) => (d.length ? Math.max(...d) : Infinity));
  const added = scale.steps.slice(1).map((s, i) => mib(sum(s.pss) - sum(scale.steps[i].pss)));
  return {
    p95: Math.max(...p95s),
    max: Math.max(...maxes),
    p95s,
    maxes,
    animated: scale.draw.animated.every(Boolean),
    drawCpu: scale.draw.cpu.pct,
    fourRest: scale.steps[4].cpu,
    fourBarless: scale.barless,
    uhdRest: uhd,
    added,
  };
}

const list = (xs, d = 0) => xs.map((x) => fmt(x, d)).join(' / ');

/** Rows [goal, before, after, met after]. */
export function goalRows(before, after) {
  const row = (goal, limit, pick, detail) => {
    const b = pick(before);
    const a = pick(after);
    return [
      goal,
      `${fmt(b, 1)}${detail ? ` (${detail(before)})` : ''}`,
      `${fmt(a, 1)}${detail ? ` (${detail(after)})` : ''}`,
      a <= limit ? 'yes' : 'no',
    ];
  };
  const drawn = (r) => (r.animated ? '' : ', NO DRAW SEEN');
  return [
    row(
      'four drawing: rAF p95, worst display ≤ 33 ms',
      33,
      (r) => r.p95,
      (r) => `each ${list(r.p95s)}${drawn(r)}`,
    ),
    row(
      'four drawing: rAF max, worst display ≤ 100 ms',
      100,
      (r) => r.max,
      (r) => `each ${list(r.maxes)}`,
    ),
    ['  whole app CPU through the draw (% of a core)', fmt(before.drawCpu, 1), fmt(after.drawCpu, 1), ''],
    row(
      'four at rest: whole app ≤ 8 % of a core',
      8,
      (r) => r.fourRest.pct,
      (r) => `slices median ${fmt(r.fourRest.sliceMedian, 1)} / max ${fmt(r.fourRest.sliceMax, 1)}`,
    ),
    ['  the same without the progress bar', fmt(before.fourBarless.pct, 1), fmt(after.fourBarless.pct, 1), ''],
    row(
      'one 4K display at rest: whole app ≤ 5 %',
      5,
      (r) => r.uhdRest.pct,
      (r) => `slices median ${fmt(r.uhdRest.sliceMedian, 1)} / max ${fmt(r.uhdRest.sliceMax, 1)}`,
    ),
    ['  the same without the progress bar', fmt(before.uhdRest.barless.pct, 1), fmt(after.uhdRest.barless.pct, 1), ''],
    row(
      'PSS added per 1080p display ≤ 50 MiB (median)',
      50,
      (r) => median(r.added),
      (r) => `each ${list(r.added)}`,
    ),
  ];
}

/** What bench/run.mjs calls: both builds measured, the table's rows returned. */
export async function benchGoals({ before, after = APP, log = console.log }) {
  const b = await measureBuild(before, log);
  const a = await measureBuild(after, log);
  return goalRows(b, a);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const { table } = await import('../lib/table.mjs');
  const before = process.env.BENCH_BEFORE;
  if (!before) throw new Error('BENCH_BEFORE: the other build to measure');
  const rows = await benchGoals({ before, after: process.env.BENCH_APP || APP });
  console.log(`\nbefore: ${before}\nafter:  ${process.env.BENCH_APP || APP}\n`);
  console.log(table(rows, ['goal (same run)', 'before', 'after', 'met']));
}
