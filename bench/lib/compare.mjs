// The before | after table of two live sessions (measure/live.mjs) of one bench run.
import { fmt, median, mib, quantile } from './stats.mjs';

const pct = (c) => `${fmt(c.pct, 2)} % (p95 ${fmt(c.sliceP95, 2)})`;
const perS = (x) => `${fmt(x, 2)} /s`;
const frames = (d) =>
  d.length
    ? `p50 ${fmt(median(d))} / p95 ${fmt(quantile(d, 0.95))} / max ${fmt(Math.max(...d))} ms, ${d.filter((x) => x > 25).length} > 25 ms`
    : '—';

/** Rows [figure, before, after] for the figures both sessions measured. */
export function beforeAfterRows(before, after, restSeconds) {
  const row = (name, f) => [name, f(before), f(after)];
  const rows = [
    row(`CPU at rest, display renderer (${restSeconds} s)`, (l) => pct(l.cpu.renderer)),
    row('CPU at rest, host', (l) => pct(l.cpu.host)),
    row('CPU at rest, whole app with 1 display', (l) => pct(l.cpu.app)),
    row('layouts at rest', (l) => perS(l.blink.layoutsPerS)),
    row('style recalcs at rest', (l) => perS(l.blink.stylesPerS)),
    row('layout + style time at rest', (l) => `${fmt(l.blink.layoutMsPerS + l.blink.styleMsPerS, 2)} ms/s`),
    row('paints at rest (trace)', (l) => perS(l.trace.paintsPerS)),
    row('page compositor frames at rest (trace)', (l) => perS(l.trace.pageFramesPerS)),
    row('display compositor swaps at rest (trace)', (l) => perS(l.trace.displaySwapsPerS)),
  ];
  for (const n of [0, 1, 2])
    rows.push(row(`PSS, ${n} display window${n === 1 ? '' : 's'}`, (l) => `${fmt(mib(l.memory[n].total))} MiB`));
  rows.push(row('rAF interval at rest (3 s)', (l) => frames(l.frameRest)));
  rows.push(
    row('rAF interval through the draw', (l) => `${frames(l.frameDraw)}${l.drawAnimated ? '' : ' (NO DRAW SEEN)'}`),
  );
  return rows;
}
