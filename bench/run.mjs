// The benchmark run behind scripts/bench.sh: start-up against a bare Qt WebEngine window,
// CPU at rest, frame pacing through a draw, memory with 0/1/2 displays, serve time of the
// largest page file and brotli sizes of the entry pages. Prints figures as it goes and one
// table at the end. Every figure is a ratio or a distribution taken within this run.
//
// Settings (environment): BENCH_STARTS (default 5), BENCH_REST_SECONDS (60),
// BENCH_BARE (path of vexal-bench-bare-page), BENCH_SERVE (path of vexal-bench-serve),
// BENCH_REQUEST (path of vexal-bench-request),
// BENCH_APP (the app to measure; this build's by default), BENCH_BEFORE (path of another build
// of the app: its live figures and countdown seconds are measured in the same run and printed
// beside this one's in a before | after table), BENCH_SECONDS_BEFORE (the same for the
// countdown seconds only), BENCH_PARTS (which parts to run, comma-separated, of
// startup,live,hardware,seconds,serve,request,sizes,scale,restore,capture,paths,goals; all by default; hardware: the
// live session again on the hardware drawing path (Qt Quick on OpenGL, forced with
// QT_QUICK_BACKEND=rhi), recorded beside the software path's, not held to a goal; scale:
// bench/measure/scale.mjs; restore: bench/measure/restore.mjs; capture: the screen panels'
// live pictures, bench/measure/capture.mjs; paths: window drawing paths on a synthetic page,
// bench/measure/paths.mjs; goals: the drawing goals of BENCH_BEFORE and this build,
// bench/measure/goals.mjs, run only with BENCH_BEFORE); BENCH_ROWS_OUT (a file the summary rows are also
// written to as JSON, for bench/lib/sideBySide.mjs).
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { ROOT, APP, BIN } from '../testkit/paths.mjs';
import { measureStartup } from './measure/startup.mjs';
import { measureLive } from './measure/live.mjs';
import { describeFrames } from './measure/frames.mjs';
import { measureServe } from './measure/serve.mjs';
import { measureRequest } from './measure/request.mjs';
import { measureSeconds } from './measure/seconds.mjs';
import { brotliSizes, sumSizes } from './measure/sizes.mjs';
import { benchScale } from './measure/scale.mjs';
import { benchRestore } from './measure/restore.mjs';
import { measureCapture } from './measure/capture.mjs';
import { benchPaths } from './measure/paths.mjs';
import { benchGoals } from './measure/goals.mjs';
import { median, fmt, mib } from './lib/stats.mjs';
import { table } from './lib/table.mjs';
import { beforeAfterRows } from './lib/compare.mjs';

const env = process.env;
const starts = Number(env.BENCH_STARTS ?? 5);
const restSeconds = Number(env.BENCH_REST_SECONDS ?? 60);
const bare = env.BENCH_BARE ?? resolve(BIN, 'vexal-bench-bare-page');
const serveBin = env.BENCH_SERVE ?? resolve(BIN, 'vexal-bench-serve');
const requestBin = env.BENCH_REQUEST ?? resolve(BIN, 'vexal-bench-request');
const appBin = env.BENCH_APP || undefined;
const beforeBin = env.BENCH_BEFORE || undefined;
const secondsBeforeBin = beforeBin ?? (env.BENCH_SECONDS_BEFORE || undefined);
const parts = new Set(
  (env.BENCH_PARTS || 'startup,live,hardware,seconds,serve,request,sizes,scale,restore,capture,paths,goals')
    .split(',')
    .map((p) => p.trim()),
);
const log = (s) => console.log(s);
const t0 = Date.now();
const rows = [];
const kib = (b) => `${fmt(b / 1024)} KiB`;

if (parts.has('startup')) {
  log(`== start → first contentful paint (${starts} runs each, interleaved)`);
  const st = await measureStartup({ app: appBin ?? APP, bare, runs: starts, log });
  rows.push([
    'start → painted, console (median)',
    `${fmt(st.app.median, 0)} ms`,
    `min ${fmt(st.app.min, 0)} / p90 ${fmt(st.app.p90, 0)}`,
  ]);
  rows.push([
    'start → painted, bare Qt WebEngine (median)',
    `${fmt(st.bare.median, 0)} ms`,
    `min ${fmt(st.bare.min, 0)} / p90 ${fmt(st.bare.p90, 0)}`,
  ]);
  rows.push(['  ratio console / bare', `${fmt(st.ratio, 2)}×`, '']);
}

let live = null;
let liveBefore = null;
if (parts.has('live')) {
  if (beforeBin) {
    log(`== live session, before: ${beforeBin}`);
    liveBefore = await measureLive({ bin: beforeBin, restSeconds, log });
  }
  log(`== live session (game server, SNTP, app with display windows)${beforeBin ? ', after' : ''}`);
  live = await measureLive({ bin: appBin, restSeconds, log });
  const cpuRow = (name, c) => [
    `CPU at rest, ${name} (${restSeconds} s)`,
    `${fmt(c.pct, 2)} %`,
    `5-s slices: median ${fmt(c.sliceMedian, 2)} / p95 ${fmt(c.sliceP95, 2)} / max ${fmt(c.sliceMax, 2)}`,
  ];
  rows.push(cpuRow(`display renderer${live.rendererShared ? ' (shared)' : ''}`, live.cpu.renderer));
  rows.push(cpuRow('host', live.cpu.host));
  rows.push(cpuRow('whole app, 1 display', live.cpu.app));
  for (const [name, pct] of live.hostThreads.slice(0, 4))
    rows.push([`  host thread "${name}"`, `${fmt(pct, 2)} %`, '']);
  const frameRow = (name, d) => [name, `p50 ${fmt(median(d))} ms`, describeFrames(d)];
  rows.push(frameRow('rAF interval at rest (3 s)', live.frameRest));
  rows.push(frameRow(`rAF interval through the draw${live.drawAnimated ? '' : ' (NO DRAW SEEN)'}`, live.frameDraw));
  for (const n of [0, 1, 2]) {
    const m = live.memory[n];
    const parts = Object.entries(m.byType)
      .map(([k, v]) => `${k} ${fmt(mib(v))}`)
      .join(', ');
    rows.push([`PSS, ${n} display window${n === 1 ? '' : 's'}`, `${fmt(mib(m.total))} MiB`, parts]);
  }
  rows.push([
    '  per display window',
    `${fmt(mib(live.memory[1].total - live.memory[0].total))} / ${fmt(mib(live.memory[2].total - live.memory[1].total))} MiB`,
    'first / second',
  ]);
  const rate = (x) => `${fmt(x, 2)} /s`;
  rows.push([
    'Blink at rest: layouts',
    rate(live.blink.layoutsPerS),
    `style recalcs ${rate(live.blink.stylesPerS)}; layout ${fmt(live.blink.layoutMsPerS, 2)} ms/s, style ${fmt(live.blink.styleMsPerS, 2)} ms/s, script ${fmt(live.blink.scriptMsPerS, 2)} ms/s`,
  ]);
  rows.push([
    'trace at rest: paints',
    rate(live.trace.paintsPerS),
    `page frames ${rate(live.trace.pageFramesPerS)}; display swaps ${rate(live.trace.displaySwapsPerS)}`,
  ]);
}

// The path a venue PC with a GPU driver takes, forced here on llvmpipe: OpenGL drawing on the
// CPU, so its figures say what breaks or slows that path, not what a GPU costs.
let hardware = null;
if (parts.has('hardware')) {
  log('== live session on the hardware drawing path (QT_QUICK_BACKEND=rhi, OpenGL on llvmpipe here)');
  hardware = await measureLive({ bin: appBin, restSeconds, log, env: { QT_QUICK_BACKEND: 'rhi' } });
  rows.push([
    `hardware path: CPU at rest, display renderer / host / whole app (${restSeconds} s)`,
    `${fmt(hardware.cpu.app.pct, 2)} %`,
    `renderer ${fmt(hardware.cpu.renderer.pct, 2)} %, host ${fmt(hardware.cpu.host.pct, 2)} %`,
  ]);
  rows.push([
    `hardware path: rAF interval through the draw${hardware.drawAnimated ? '' : ' (NO DRAW SEEN)'}`,
    `p50 ${fmt(median(hardware.frameDraw))} ms`,
    describeFrames(hardware.frameDraw),
  ]);
  rows.push([
    'hardware path: PSS, 0 / 1 / 2 display windows',
    `${[0, 1, 2].map((n) => fmt(mib(hardware.memory[n].total))).join(' / ')} MiB`,
    '',
  ]);
}

if (parts.has('seconds')) {
  log("== countdown seconds on two monitors (against the time server's second boundaries)");
  const secs = await measureSeconds({ bin: appBin, log });
  const before = secondsBeforeBin ? await measureSeconds({ bin: secondsBeforeBin, log }) : null;
  const ms = (x) => (Number.isNaN(x) ? '–' : `${fmt(x, 0)} ms`);
  for (const [name, key] of [
    ['at rest', 'rest'],
    ['animating a draw', 'animating'],
  ]) {
    const f = secs[key];
    const b = before?.[key];
    const was = (x) => (b ? `; before: ${ms(x)}` : '');
    rows.push([
      `countdown change after the second boundary, ${name} (worst)`,
      ms(f.lagWorst),
      `median ${ms(f.lagMedian)}; ${f.changes} changes${was(b?.lagWorst)}`,
    ]);
    rows.push([`  spread between the two monitors (worst)`, ms(f.monitorsWorst), `${was(b?.monitorsWorst).slice(2)}`]);
    rows.push([
      `  spread between the three clocks of a page (worst)`,
      ms(f.pageWorst),
      `${was(b?.pageWorst).slice(2)}`,
    ]);
  }
}

if (parts.has('serve')) {
  log('== serve times (vexal-bench-serve)');
  const sv = measureServe(serveBin);
  rows.push([
    `serve, largest file ${sv.largest.key}`,
    `${fmt(sv.largest.medianUs)} µs`,
    `p90 ${fmt(sv.largest.p90Us)} µs; ${kib(sv.largest.brotli)} brotli → ${kib(sv.largest.bytes)}`,
  ]);
  rows.push([`serve, all ${sv.files} files (sum of medians)`, `${fmt(sv.sumMedianUs / 1000, 2)} ms`, '']);
}

if (parts.has('request')) {
  log("== the pages' request policy, per request (vexal-bench-request)");
  for (const r of measureRequest(requestBin)) {
    log(`${r.name}: ${fmt(r.nsPerRequest, 1)} ns per request`);
    rows.push([`request policy, ${r.name}`, `${fmt(r.nsPerRequest, 1)} ns per request`, 'median of 5, display mix']);
  }
}

if (parts.has('sizes')) {
  const sizes = brotliSizes(resolve(ROOT, 'dist'));
  for (const [name, paths] of live
    ? [
        ['console first load', live.consolePaths],
        ['display page', live.displayPaths],
      ]
    : []) {
    const s = sumSizes(sizes, paths);
    log(`${name}: ${paths.map((p) => `${p} ${kib(sizes.get(p)?.br ?? 0)}`).join(', ')}`);
    rows.push([
      `brotli, ${name}`,
      kib(s.code),
      `html+js+css; ${kib(s.all)} with fonts/images, ${s.files} files${s.missing.length ? `; not in dist: ${s.missing.join(' ')}` : ''}`,
    ]);
  }
  const allBr = [...sizes.values()].reduce((a, s) => a + s.br, 0);
  rows.push([`brotli, all of dist/ (${sizes.size} files)`, kib(allBr), '']);
}

if (parts.has('scale')) rows.push(...(await benchScale({ bin: appBin, log })));

if (parts.has('restore')) {
  log('== restore after a power cut (SIGKILL with two displays running)');
  rows.push(...(await benchRestore({ bin: appBin, log })));
}

if (parts.has('capture')) {
  log("== screen panels' live pictures (capture_preview on two displays, from the console's window)");
  const cap = await measureCapture({ bin: appBin, log });
  rows.push([
    'live picture, CPU per display at one every 5 s',
    `${fmt(cap.pct, 2)} %`,
    `capture ${fmt(cap.hostMs, 1)} ms CPU (bursts: ${cap.hostAll.map((x) => fmt(x, 1)).join(' / ')}), decode ${fmt(cap.decodeMs, 2)} ms`,
  ]);
}

if (parts.has('paths')) rows.push(...(await benchPaths({ log })));

let goals = null;
if (parts.has('goals')) {
  if (!beforeBin) log('== goals: skipped, they compare two builds (BENCH_BEFORE)');
  else goals = await benchGoals({ before: beforeBin, after: appBin ?? APP, log });
}

if (rows.length) {
  log('');
  log(table(rows, ['figure', 'value', 'distribution / detail']));
}
if (env.BENCH_ROWS_OUT) writeFileSync(env.BENCH_ROWS_OUT, JSON.stringify({ app: appBin ?? APP, rows }, null, 1));
if (live && liveBefore) {
  log(`\nbefore: ${beforeBin}\nafter:  ${appBin ?? APP}\n`);
  log(table(beforeAfterRows(liveBefore, live, restSeconds), ['figure (same run)', 'before', 'after']));
}
if (goals) {
  log(`\nThe drawing goals, before: ${beforeBin}, after: ${appBin ?? APP}\n`);
  log(table(goals, ['goal (same run)', 'before', 'after', 'met after']));
}
if (live && hardware) {
  log('\nThe two drawing paths of this build, same run:\n');
  log(table(beforeAfterRows(live, hardware, restSeconds), ['figure (same run)', 'software path', 'hardware path']));
}
log(
  `\n${(Date.now() - t0) / 1000} s. The machine may be shared: compare ratios and distributions from one run, not absolute figures across runs.`,
);
