// Window drawing paths side by side: one synthetic page (bench/paths/page.html) shown by
// vexal-bench-paths in a top-level QWebEngineView as the app's display windows ("widget"), in a
// Qt Quick window holding the QML WebEngineView item ("quick"), and each of those with Qt's
// default scene renderer instead of the app's choice ("-rhi": OpenGL through the RHI, on the
// CPU here), at 1920x1080 and 3840x2160, at rest (a countdown and a thin bar at the window's
// other end, both changing once a second) and drawing (the same with twenty balls moving).
// The helper runs as the app runs under test: an ordinary account, its renderer sandboxed, on a
// desktop of its own with a 4K monitor (scripts/desktop.sh, VEXAL_DESKTOP_LAYOUT=big).
//
// For each case: CPU (% of one core) of the helper's process (the host: Qt, and Chromium's
// browser side with its display compositor and GPU thread), split into the display compositor's
// thread ("viz") and Qt's drawing threads ("Qt"), of its renderer, of a GPU process when there
// is one, of the whole helper, and of the X server with the compositing manager ("X"), over
// BENCH_PATHS_SECONDS with no DevTools domain on; the frames Qt drew in that span (the helper
// counts Qt Quick's scene renders and the pictures that went to the window); then a 5-s trace
// of the page's compositor frames (`DrawFrame`) and the display compositor's swaps
// (`Display::DrawAndSwap`), fewer than without the trace when the CPU is short. CPU per frame
// is CPU time over Qt's scene renders: the whole helper's, and the viz, Qt and X parts. The
// host's private memory at the end of the case holds the window's full-window pictures (the
// display compositor's output, Qt's copies, the window's backing store): a path that copies
// less keeps fewer of them.
//
// Standalone: scripts/isolated.sh node bench/measure/paths.mjs (prints the table).
// Settings (environment): BENCH_PATHS_SECONDS (20), BENCH_PATHS_CASES (widget,quick,quick-rhi;
// widget-rhi too), BENCH_PATHS_SIZES (1920x1080,3840x2160), BENCH_PATHS_MODES (rest,draw;
// countdown too: the bar stays, so the page's damage is the countdown's box alone),
// BENCH_PATHS_BIN (the helper; this build's by default), BENCH_PATHS_FLAGS (Chromium switches
// through QTWEBENGINE_CHROMIUM_FLAGS).
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { startDesktop } from '../../testkit/desktop.mjs';
import { BIN } from '../../testkit/paths.mjs';
import { CLK_TCK, descendants, memoryKiB, processType, renderers, threadTicksByName } from '../../testkit/procfs.mjs';
import { traceCounts } from '../lib/counters.mjs';
import { fmt, mib } from '../lib/stats.mjs';
import { table } from '../lib/table.mjs';
import { measureCpu } from './cpu.mjs';

/** The cases by name: the helper's --path and --scene. */
export const PATHS = {
  widget: { path: 'widget', scene: 'app' },
  quick: { path: 'quick', scene: 'app' },
  'quick-rhi': { path: 'quick', scene: 'default' },
  'widget-rhi': { path: 'widget', scene: 'default' },
};

const PAGE_URL = /^http:\/\/paths\.invalid\//;
const list = (text) =>
  text
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean);

/**
 * The helper's last "frames <ms> <rendered> <shown>" line: ms since its start, the times Qt Quick
 * drew the scene and the times the picture went to the window, so far.
 */
export function lastFrames(stdout) {
  const m = [...stdout.matchAll(/^frames (\d+) (\d+) (\d+)$/gm)].at(-1);
  return m ? { ms: Number(m[1]), rendered: Number(m[2]), shown: Number(m[3]) } : null;
}

/** Frames per second of `key` between two lastFrames readings (NaN when there are not two). */
export function frameRate(a, b, key) {
  return a && b && b.ms > a.ms ? ((b[key] - a[key]) * 1000) / (b.ms - a.ms) : NaN;
}

/** CPU (% of one core) of each of the helper's threads over a span, by name, the busiest first. */
function threadPcts(before, after, seconds) {
  return Object.entries(after)
    .map(([name, t]) => [name, (((t - (before[name] ?? 0)) / CLK_TCK) * 100) / seconds])
    .sort((a, b) => b[1] - a[1]);
}

/**
 * The host's CPU split by who draws: `viz`, Chromium's display compositor thread (it composites
 * the page's layers into a picture of the whole window, on the CPU here); `qt`, Qt's side (the
 * main thread, named after the program, where Qt Quick's software renderer and the window's
 * backing store work, and on the RHI path Qt Quick's render thread and llvmpipe's threads).
 */
export function drawingSplit(threads, mainName) {
  const split = { viz: 0, qt: 0 };
  for (const [name, pct] of threads) {
    if (name === 'VizCompositorTh') split.viz += pct;
    else if (name === mainName || name === 'QSGRenderThread' || name.startsWith('llvmpipe')) split.qt += pct;
  }
  return split;
}

/** One case: the helper started, its page loaded and settled, then the CPU window and the trace. */
async function measureCase(name, size, mode, { bin, desktop, seconds, traceSeconds, settleSeconds, flags, log }) {
  const { path, scene } = PATHS[name];
  const env = { DISPLAY: desktop.display };
  if (flags) env.QTWEBENGINE_CHROMIUM_FLAGS = flags;
  const app = await startApp({ bin, env, args: ['--path', path, '--scene', scene, '--size', size, '--mode', mode] });
  try {
    const page = await app.page(PAGE_URL);
    await waitFor(() => page.evaluate(() => document.readyState === 'complete'), { what: 'the page loaded' });
    const [w, h] = size.split('x').map(Number);
    const view = await page.evaluate(() => ({ w: innerWidth, h: innerHeight, dpr: devicePixelRatio }));
    if (view.w !== w || view.h !== h || view.dpr !== 1)
      throw new Error(`${name} ${size}: the page is ${view.w}x${view.h} at ${view.dpr}, not ${size} at 1`);
    const sceneLine = /^scene (.*)$/m.exec(app.stdout())?.[1] ?? '?';
    await sleep(settleSeconds * 1000);

    const host = app.proc.pid;
    const kids = descendants(host);
    const procs = {
      host,
      renderer: renderers(host),
      gpu: kids.filter((p) => processType(p) === 'gpu-process'),
      app: [host, ...kids],
      x: desktop.xPids,
    };
    const framesBefore = lastFrames(app.stdout());
    const threadsBefore = threadTicksByName(host);
    const t0 = performance.now();
    const cpu = await measureCpu(procs, { seconds });
    const elapsed = (performance.now() - t0) / 1000;
    const framesAfter = lastFrames(app.stdout());
    const threadList = threadPcts(threadsBefore, threadTicksByName(host), elapsed);
    const threads = threadList
      .filter(([, pct]) => pct >= 0.5)
      .slice(0, 5)
      .map(([n, pct]) => `${n} ${fmt(pct)}`)
      .join(', ');
    const mainName = readFileSync(`/proc/${host}/comm`, 'utf8').trim();
    const trace = await traceCounts(page, traceSeconds, { rendererPid: procs.renderer[0] ?? null });
    const qtFps = frameRate(framesBefore, framesAfter, 'rendered');
    const out = {
      name,
      size,
      mode,
      scene: sceneLine,
      gpuProcess: procs.gpu.length > 0,
      cpu: Object.fromEntries(Object.entries(cpu).map(([k, v]) => [k, v.pct])),
      qtFps,
      shownFps: frameRate(framesBefore, framesAfter, 'shown'),
      pageFps: trace.pageFramesPerS,
      swapsPerS: trace.displaySwapsPerS,
      paintsPerS: trace.paintsPerS,
      threads,
      split: drawingSplit(threadList, mainName),
      // The window's full-window pictures live in the host: what a path keeps per window.
      hostPrivateMiB: mib(memoryKiB(host).private),
    };
    // % of a core is 10 ms of CPU per second.
    out.msPerFrame = (out.cpu.app * 10) / qtFps;
    log(
      `  ${name} ${size} ${mode} [scene ${sceneLine}]: app ${fmt(out.cpu.app)} % (host ${fmt(out.cpu.host)}, ` +
        `renderer ${fmt(out.cpu.renderer)}${out.gpuProcess ? `, gpu ${fmt(out.cpu.gpu)}` : ''}), X ${fmt(out.cpu.x)} %; ` +
        `Qt frames ${fmt(qtFps)}/s (to the window ${fmt(out.shownFps)}/s), page frames ${fmt(out.pageFps)}/s, swaps ${fmt(out.swapsPerS)}/s, ` +
        `paints ${fmt(out.paintsPerS)}/s; ${fmt(out.msPerFrame, 2)} ms/frame; host private ${fmt(out.hostPrivateMiB)} MiB; host threads: ${threads}`,
    );
    return out;
  } finally {
    await app.stop();
  }
}

/** Every case × size × mode on one desktop with a 4K monitor; returns one result per case. */
export async function measurePaths({
  bin = process.env.BENCH_PATHS_BIN || resolve(BIN, 'vexal-bench-paths'),
  cases = list(process.env.BENCH_PATHS_CASES || 'widget,quick,quick-rhi'),
  sizes = list(process.env.BENCH_PATHS_SIZES || '1920x1080,3840x2160'),
  modes = list(process.env.BENCH_PATHS_MODES || 'rest,draw'),
  seconds = Number(process.env.BENCH_PATHS_SECONDS ?? 20),
  traceSeconds = 5,
  settleSeconds = 3,
  flags = process.env.BENCH_PATHS_FLAGS ?? '',
  log = () => {},
} = {}) {
  if (!existsSync(bin)) throw new Error(`${bin} is missing: build it (scripts/build.sh vexal-bench-paths)`);
  for (const c of cases) if (!PATHS[c]) throw new Error(`unknown window path ${c} (${Object.keys(PATHS).join(', ')})`);
  const desktop = startDesktop({ VEXAL_DESKTOP_LAYOUT: 'big' });
  const results = [];
  try {
    for (const size of sizes)
      for (const mode of modes)
        for (const name of cases)
          results.push(
            await measureCase(name, size, mode, { bin, desktop, seconds, traceSeconds, settleSeconds, flags, log }),
          );
  } finally {
    desktop.stop();
  }
  return results;
}

/** The figures as one table: a line per case. */
export function pathsTable(results) {
  const pct = (x) => fmt(x, 1);
  const ms = (x) => fmt(x, 2);
  const anyGpu = results.some((r) => r.gpuProcess);
  const header = [
    'path',
    'scene',
    'size',
    'mode',
    'host % (viz / Qt)',
    'renderer %',
    ...(anyGpu ? ['gpu %'] : []),
    'app %',
    'X %',
    'Qt frames/s',
    'to window/s',
    'traced: page frames/s',
    'swaps/s',
    'ms/frame: app',
    'viz / Qt / X',
    'host private MiB',
  ];
  const rows = results.map((r) => [
    r.name,
    r.scene,
    r.size,
    r.mode,
    `${pct(r.cpu.host)} (${pct(r.split.viz)} / ${pct(r.split.qt)})`,
    pct(r.cpu.renderer),
    ...(anyGpu ? [r.gpuProcess ? pct(r.cpu.gpu) : '–'] : []),
    pct(r.cpu.app),
    pct(r.cpu.x),
    fmt(r.qtFps),
    fmt(r.shownFps),
    fmt(r.pageFps),
    fmt(r.swapsPerS),
    ms(r.msPerFrame),
    [r.split.viz, r.split.qt, r.cpu.x].map((p) => ms((p * 10) / r.qtFps)).join(' / '),
    fmt(r.hostPrivateMiB),
  ]);
  return table(rows, header);
}

/** Rows for bench/run.mjs's summary: each case's whole-helper CPU, and each path's CPU per frame against the widget's. */
export function pathsRows(results) {
  const rows = results.map((r) => [
    `window path ${r.name}, ${r.size} ${r.mode}`,
    `${fmt(r.cpu.app, 1)} %`,
    `host ${fmt(r.cpu.host, 1)} / renderer ${fmt(r.cpu.renderer, 1)} / X ${fmt(r.cpu.x, 1)} %; ` +
      `${fmt(r.qtFps)} Qt frames/s, ${fmt(r.msPerFrame, 2)} ms/frame; host private ${fmt(r.hostPrivateMiB)} MiB`,
  ]);
  for (const r of results) {
    const widget = results.find((w) => w.name === 'widget' && w.size === r.size && w.mode === r.mode);
    if (!widget || r === widget) continue;
    rows.push([
      `  ${r.name} / widget CPU per frame, ${r.size} ${r.mode}`,
      `${fmt(r.msPerFrame / widget.msPerFrame, 2)}×`,
      `${fmt(r.msPerFrame, 2)} / ${fmt(widget.msPerFrame, 2)} ms`,
    ]);
  }
  return rows;
}

/** What bench/run.mjs calls: measures, prints the table, and returns rows for its summary. */
export async function benchPaths({ log = console.log } = {}) {
  log('== window drawing paths (vexal-bench-paths: one synthetic page, 1080p and 4K, at rest and drawing)');
  const results = await measurePaths({ log });
  log(`\n${pathsTable(results)}\n`);
  return pathsRows(results);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const results = await measurePaths({ log: console.log });
  console.log(`\n${pathsTable(results)}`);
}
