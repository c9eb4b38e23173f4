// Frame pacing in a page: requestAnimationFrame intervals recorded inside the page, and their
// distribution.
//
// Run on its own (inside scripts/isolated.sh, after a build) it watches one display window
// through a draw, without the rest of the bench:
//
//   scripts/isolated.sh node bench/measure/frames.mjs [--bin PATH] [--runs N] [--jackpot]
//                                                     [--trace FILE] [--shots DIR]
//                                                     [--shot-offset MS]
//
// Each run prints the rAF interval distribution from 1 s before the draw time to 25 s after it
// and the renderer's own counters over that span (CDP Performance.getMetrics). --jackpot makes
// each draw win the jackpot, so the winner overlay appears near the end of the span. --trace
// records one more draw with the devtools.timeline categories into FILE and prints where the
// time went, by thread and event. --shots photographs one more draw at fixed moments into it
// (every animation paused and set to that moment), into DIR/draw-<ms>.png, for comparing two
// builds pixel by pixel. --shot-offset sets each animation MS later than the moment in the
// file's name: a build whose tweens step at 30 frames a second shows the frame that starts at a
// moment from just after it (exactly at it, the step's rounding may still show the one before).
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { quantile, fmt } from '../lib/stats.mjs';
import { sleep, waitFor } from '../../testkit/net.mjs';
import { descendants, processType, threadTicksByName, CLK_TCK } from '../../testkit/procfs.mjs';

/** Records rAF deltas (ms) for `ms` milliseconds; resolves with the array. */
export function recordFrames(page, ms) {
  return page.evaluate(
    (ms) =>
      new Promise((resolve) => {
        const deltas = [];
        let last = null;
        const end = performance.now() + ms;
        const step = (t) => {
          if (last !== null) deltas.push(t - last);
          last = t;
          if (t < end) requestAnimationFrame(step);
          else resolve(deltas);
        };
        requestAnimationFrame(step);
      }),
    ms,
  );
}

/** A frame later than this missed at least one 60 Hz refresh beyond its own. */
export const LATE_MS = 25;

/** The distribution of rAF intervals: quantiles, the worst, and how many were late. */
export function frameStats(deltas) {
  const late = deltas.filter((d) => d > LATE_MS).length;
  return {
    frames: deltas.length,
    p50: quantile(deltas, 0.5),
    p90: quantile(deltas, 0.9),
    p95: quantile(deltas, 0.95),
    p99: quantile(deltas, 0.99),
    max: deltas.length ? Math.max(...deltas) : NaN,
    late,
    lateShare: deltas.length ? late / deltas.length : NaN,
  };
}

/** One line: "p50 16.7 / p90 … / max … ms; N frames, K (x %) over 25 ms". */
export function describeFrames(deltas) {
  const s = frameStats(deltas);
  return (
    `p50 ${fmt(s.p50)} / p90 ${fmt(s.p90)} / p95 ${fmt(s.p95)} / p99 ${fmt(s.p99)} / max ${fmt(s.max)} ms; ` +
    `${s.frames} frames, ${s.late} (${fmt(s.lateShare * 100)} %) over ${LATE_MS} ms`
  );
}

// ---- the draw on its own -------------------------------------------------------------------

const METRICS = ['TaskDuration', 'ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration'];
const COUNTS = ['RecalcStyleCount', 'LayoutCount', 'Nodes', 'JSHeapUsedSize'];

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

/** Counters over a span: durations in ms, counts as differences (sizes as the end value). */
function metricsLine(a, b) {
  const ms = METRICS.map((k) => `${k.replace('Duration', '')} ${fmt((b[k] - a[k]) * 1000, 0)} ms`);
  const counts = COUNTS.map((k) =>
    k === 'JSHeapUsedSize' ? `heap ${fmt(b[k] / 2 ** 20)} MiB` : `${k} ${b[k] - (k === 'Nodes' ? 0 : a[k])}`,
  );
  return [...ms, ...counts].join(', ');
}

/** CPU ticks by process kind and thread name, over the app's processes and the X server. */
export function appThreadTicks(hostPid, xPids) {
  const out = {};
  for (const pid of [hostPid, ...descendants(hostPid), ...xPids]) {
    const kind = pid === hostPid ? 'host' : xPids.includes(pid) ? 'X' : (processType(pid) ?? 'child');
    for (const [name, t] of Object.entries(threadTicksByName(pid))) {
      out[`${kind}/${name}`] = (out[`${kind}/${name}`] ?? 0) + t;
    }
  }
  return out;
}

/** CPU seconds per thread between two appThreadTicks readings, the busiest first. */
export function cpuLine(a, b, top = 8) {
  const d = Object.entries(b)
    .map(([k, t]) => [k, (t - (a[k] ?? 0)) / CLK_TCK])
    .filter(([, s]) => s > 0)
    .sort((x, y) => y[1] - x[1]);
  const total = d.reduce((sum, [, s]) => sum + s, 0);
  return `${fmt(total)} s in all; ${d
    .slice(0, top)
    .map(([k, s]) => `${k} ${fmt(s)}`)
    .join(', ')}`;
}

/** Where the time of a trace went: total duration of complete events by thread and name. */
export function traceSummary(events, { top = 12 } = {}) {
  const threads = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') threads.set(`${e.pid}:${e.tid}`, e.args.name);
  }
  const byKey = new Map();
  const open = new Map();
  const add = (e, dur) => {
    const thread = threads.get(`${e.pid}:${e.tid}`) ?? `${e.pid}:${e.tid}`;
    const key = `${thread} | ${e.name}`;
    const v = byKey.get(key) ?? { thread, name: e.name, ms: 0, count: 0 };
    v.ms += dur / 1000;
    v.count += 1;
    byKey.set(key, v);
  };
  for (const e of events) {
    if (e.ph === 'X' && e.dur) add(e, e.dur);
    else if (e.ph === 'B') open.set(`${e.pid}:${e.tid}:${e.name}`, e);
    else if (e.ph === 'E') {
      const b = open.get(`${e.pid}:${e.tid}:${e.name}`);
      if (b) add(b, e.ts - b.ts);
    }
  }
  return [...byKey.values()].sort((a, b) => b.ms - a.ms).slice(0, top);
}

/**
 * Pauses the draw's animations (strip, board, showcase) at `ms` after the first ball left.
 * They are all created together when the draw starts, so each one's own time is `ms`.
 */
function freezeAt(page, ms) {
  return page.evaluate((ms) => {
    if (!window.__drawn) {
      const drawn = '.ball, .showcase-ball, [data-number]';
      window.__drawn = document.getAnimations().filter((a) => a.effect?.target?.matches?.(drawn));
      // The same twenty numbers in every build's pictures (each draw's balls are random): the
      // balls' faces rewritten, the board's animations moved to those numbers' cells in order.
      const balls = [11, 36, 27, 48, 9, 39, 76, 25, 78, 32, 1, 80, 45, 60, 13, 57, 70, 3, 22, 66];
      for (const sel of ['.ball-number', '.showcase-number']) {
        document.querySelectorAll(sel).forEach((e, i) => (e.textContent = String(balls[i])));
      }
      window.__drawn
        .filter((a) => a.effect.target.matches('[data-number]'))
        .sort((a, b) => a.effect.getTiming().delay - b.effect.getTiming().delay)
        .forEach((a, i) => (a.effect.target = document.querySelector(`[data-number="${balls[i]}"]`)));
    }
    for (const a of window.__drawn) {
      a.pause();
      a.currentTime = ms;
    }
    return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  }, ms);
}

/** Moments (ms after the first ball left) the --shots pictures are taken at. */
export const SHOT_MOMENTS = [0, 350, 800, 1500, 3250, 6600, 10_050, 13_700, 18_900, 19_400, 20_200, 21_000];

/** The command line of the run on its own. */
function parseArgs(argv, bin) {
  const opt = { bin, runs: 1, jackpot: false, trace: null, shots: null, shotOffset: 0 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--bin') opt.bin = resolve(argv[++i]);
    else if (a === '--runs') opt.runs = Number(argv[++i]);
    else if (a === '--jackpot') opt.jackpot = true;
    else if (a === '--trace') opt.trace = resolve(argv[++i]);
    else if (a === '--shots') opt.shots = resolve(argv[++i]);
    else if (a === '--shot-offset') opt.shotOffset = Number(argv[++i]);
    else throw new Error(`unknown argument ${a}`);
  }
  return opt;
}

/**
 * One display on the first monitor counting to a draw 20 s away, with its DevTools session.
 * `untilDraw(ms)` waits until `ms` before the draw time; `throughDraw()` records frames through
 * the draw and sets the next one, 40 s away, as soon as the server has drawn.
 */
async function openDrawSession({ app, server, jackpot }) {
  const { storeToken } = await import('../../testkit/store.mjs');
  const { openDisplay } = await import('../../testkit/display.mjs');
  const main = await app.main();
  const token = await server.login();
  await storeToken(main, token);
  const newest = async () => (await server.get('/games?limit=1', token))[0]?.id;
  /** Sets a draw `seconds` ahead; resolves with its time. */
  const nextDraw = async (seconds) => {
    if (jackpot) await server.control('force-jackpot');
    const g = await server.control('draw-in', { seconds });
    return Date.parse(g.endedAt);
  };
  let drawAt = await nextDraw(20);
  const { page } = await openDisplay(app, main, { monitor: 0 });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  return {
    page,
    cdp,
    async untilDraw(ms = 1000) {
      const wait = drawAt - Date.now() - ms;
      if (wait > 0) await sleep(wait);
    },
    async throughDraw() {
      const shown = await newest();
      const recording = recordFrames(page, 26_000);
      await waitFor(async () => (await newest()) !== shown, {
        what: 'server draw',
        timeoutMs: 20_000,
        intervalMs: 200,
      });
      // Before the display asks for the next pending game, and after this recording.
      drawAt = await nextDraw(40);
      return recording;
    },
  };
}

/** `runs` draws: each one's frame pacing, the renderer's counters and the CPU by thread. */
async function measureDraws(session, hostPid, runs) {
  const xPids = execFileSync('pgrep', ['-x', 'Xorg|Xvfb'], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean)
    .map(Number);
  const all = [];
  for (let run = 1; run <= runs; run++) {
    await session.untilDraw();
    const a = await metrics(session.cdp);
    const ticks = appThreadTicks(hostPid, xPids);
    const deltas = await session.throughDraw();
    const b = await metrics(session.cdp);
    const cpu = cpuLine(ticks, appThreadTicks(hostPid, xPids));
    all.push(...deltas);
    console.log(`run ${run}: ${describeFrames(deltas)}`);
    console.log(`  renderer: ${metricsLine(a, b)}`);
    console.log(`  CPU through the draw: ${cpu}`);
  }
  if (runs > 1) console.log(`all ${runs} runs: ${describeFrames(all)}`);
}

/** One more draw under a timeline trace, written to `file`; prints where the time went. */
async function traceDraw(session, file) {
  await session.untilDraw();
  const categories = (
    process.env.FRAMES_TRACE_CATEGORIES ?? 'devtools.timeline,disabled-by-default-devtools.timeline.frame,viz'
  ).split(',');
  const tracing = await session.page.target().createCDPSession();
  const traceEvents = [];
  tracing.on('Tracing.dataCollected', ({ value }) => traceEvents.push(...value));
  const complete = new Promise((r) => tracing.once('Tracing.tracingComplete', r));
  await tracing.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { recordMode: 'recordContinuously', includedCategories: categories },
  });
  const deltas = await session.throughDraw();
  await tracing.send('Tracing.end');
  await complete;
  writeFileSync(file, JSON.stringify({ traceEvents }));
  console.log(`traced draw: ${describeFrames(deltas)}`);
  console.log(`  trace ${file}: where the time went (thread | event: total ms, count)`);
  for (const r of traceSummary(traceEvents, { top: 40 })) {
    console.log(`    ${r.thread} | ${r.name}: ${fmt(r.ms, 0)} ms ×${r.count}`);
  }
}

/** One more draw photographed at SHOT_MOMENTS into `dir`, and the jackpot overlay with --jackpot. */
async function shootDraw({ page, untilDraw }, dir, jackpot, offset = 0) {
  mkdirSync(dir, { recursive: true });
  const strip = () => page.evaluate(() => [...document.querySelectorAll('.ball')].map((b) => b.textContent).join());
  const shown = await strip();
  await untilDraw(0);
  // The strip holds the new game's balls: the draw's animations are all created.
  await waitFor(async () => (await strip()) !== shown, { what: 'the draw', timeoutMs: 15_000, intervalMs: 50 });
  await sleep(300);
  for (const ms of SHOT_MOMENTS) {
    await freezeAt(page, ms + offset);
    await page.screenshot({ path: join(dir, `draw-${String(ms).padStart(5, '0')}.png`) });
  }
  console.log(`pictures of the draw in ${dir}: ${SHOT_MOMENTS.join(', ')} ms`);
  if (jackpot) {
    await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
    await waitFor(
      () =>
        page.evaluate(() => !document.querySelector('[data-testid="jackpot-overlay"]').classList.contains('hidden')),
      { what: 'jackpot overlay', timeoutMs: 40_000, intervalMs: 100 },
    );
    await sleep(1000);
    await page.screenshot({ path: join(dir, 'jackpot.png') });
  }
}

async function main(argv) {
  const { startApp } = await import('../../testkit/app.mjs');
  const { startGameServer } = await import('../../testkit/server.mjs');
  const { startSntp } = await import('../../testkit/sntp.mjs');
  const { APP } = await import('../../testkit/paths.mjs');
  const opt = parseArgs(argv, APP);

  const sntp = await startSntp();
  const server = await startGameServer({ roundSeconds: 3600, extraArgs: ['--quiet'] });
  const app = await startApp({ bin: opt.bin });
  try {
    const session = await openDrawSession({ app, server, jackpot: opt.jackpot });
    await measureDraws(session, app.proc.pid, opt.runs);
    if (opt.trace) await traceDraw(session, opt.trace);
    if (opt.shots) await shootDraw(session, opt.shots, opt.jackpot, opt.shotOffset);
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  await main(process.argv.slice(2));
}
