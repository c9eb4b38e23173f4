// Four TVs on one PC: the app on a desktop of its own with four 1920x1080 monitors
// (scripts/desktop.sh with VEXAL_DESKTOP_TVS=4), display windows opened one after another on
// monitors 1 to 4. For 0 to 4 displays: whole-app CPU at rest (every process of the app, in
// 5-s slices) and PSS and private memory per process; then frame pacing on all four displays
// animating the same draw at once, with the whole app's CPU through it.
//
// Each window has a renderer of its own. BENCH_SCALE_FLAGS=--process-per-site measures the same
// build with the console and every display in one shared renderer, to weigh the two process
// models: on this machine the private memory added per display was the same within the noise
// (about 50 MiB either way), while a crash of the shared renderer reloads every window, the
// console included.
//
// Standalone: scripts/isolated.sh node bench/measure/scale.mjs (prints a table).
// Settings (environment): BENCH_SCALE_REST_SECONDS (20), BENCH_SCALE_BIN (the app build to
// measure; build/bin/norvik-vexal by default), BENCH_SCALE_FLAGS (Chromium switches added
// through QTWEBENGINE_CHROMIUM_FLAGS, to weigh a process model against the build's own).
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { openDisplay, tvWall } from '../../testkit/display.mjs';
import { APP } from '../../testkit/paths.mjs';
import { startDesktop } from '../../testkit/desktop.mjs';
import { CLK_TCK, cpuTicks, descendants, memoryKiB, processType, startTicks } from '../../testkit/procfs.mjs';
import { median, quantile, fmt, mib } from '../lib/stats.mjs';
import { appThreadTicks, cpuLine, recordFrames } from './frames.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';

const TVS = 4;

/** The app's processes now: the host and every process below it, oldest first. */
function appProcesses(hostPid) {
  return [hostPid, ...descendants(hostPid)];
}

/** CPU ticks of every process of the app, by pid. */
function tickMap(hostPid) {
  return new Map(appProcesses(hostPid).map((p) => [p, cpuTicks(p) ?? 0]));
}

/** Ticks used between two tick maps (processes that started in between count from zero). */
function ticksBetween(a, b, pick = () => true) {
  let sum = 0;
  for (const [pid, t] of b) if (pick(pid)) sum += t - (a.get(pid) ?? 0);
  return sum;
}

/**
 * Whole-app CPU (percent of one core) over `seconds`, in 5-s slices: the whole figure, the
 * slices' median and max, and the whole figure split into host, renderers and the rest.
 */
export async function appCpu(hostPid, seconds, sliceSeconds = 5) {
  const first = tickMap(hostPid);
  const t0 = performance.now();
  let prev = first;
  let prevAt = t0;
  const slices = [];
  while (performance.now() - t0 < seconds * 1000 - 50) {
    await sleep(Math.min(sliceSeconds * 1000, seconds * 1000 - (performance.now() - t0)));
    const now = tickMap(hostPid);
    const at = performance.now();
    slices.push(((ticksBetween(prev, now) / CLK_TCK) * 100000) / (at - prevAt));
    prev = now;
    prevAt = at;
  }
  const pct = (pick) => ((ticksBetween(first, prev, pick) / CLK_TCK) * 100000) / (prevAt - t0);
  const type = (pid) => processType(pid) ?? 'gone';
  return {
    pct: pct(() => true),
    host: pct((p) => p === hostPid),
    renderers: pct((p) => type(p) === 'renderer'),
    other: pct((p) => p !== hostPid && type(p) !== 'renderer'),
    sliceMedian: median(slices),
    sliceMax: Math.max(...slices),
  };
}

/** Median of `samples` readings a second apart of every process's memory, by pid. */
async function memoryByProcess(hostPid, samples = 3) {
  const runs = [];
  for (let i = 0; i < samples; i++) {
    if (i) await sleep(1000);
    runs.push(new Map(appProcesses(hostPid).map((p) => [p, memoryKiB(p)])));
  }
  const pids = [...new Set(runs.flatMap((r) => [...r.keys()]))];
  const mid = (p, k) => median(runs.map((r) => r.get(p)?.[k] ?? 0));
  return {
    pss: new Map(pids.map((p) => [p, mid(p, 'pss')])),
    private: new Map(pids.map((p) => [p, mid(p, 'private')])),
  };
}

/** Renderer pids of the app, oldest first. */
function rendererPids(hostPid) {
  return descendants(hostPid)
    .filter((p) => processType(p) === 'renderer')
    .sort((a, b) => startTicks(a) - startTicks(b));
}

/**
 * Takes the progress bar off the page (what a display costs at rest without the bar's pixel
 * steps); `back` puts it back.
 */
export const hideBar = (page, back = false) =>
  page.evaluate((back) => {
    const track = document.querySelector('[data-testid="progress"]')?.parentElement;
    if (track) track.style.display = back ? '' : 'none';
  }, back);

const countdownOf = (page) => page.evaluate(() => document.querySelector('[data-testid="countdown"]')?.textContent);
const ballsOf = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.ball')].map((b) => b.textContent).join(','));

/**
 * Opens display `n` on monitor n of `monitors` and names its renderer in `owners` ("display n";
 * without a renderer of its own, the console's becomes the "shared renderer").
 */
async function addDisplay(app, main, n, monitors, owners) {
  const host = app.proc.pid;
  const before = new Set(rendererPids(host));
  const { page } = await openDisplay(app, main, { monitor: n - 1, monitors });
  const fresh = await waitFor(() => rendererPids(host).find((p) => !before.has(p)), {
    what: 'a renderer of its own',
    timeoutMs: 5000,
  }).catch(() => null);
  if (fresh) owners.set(fresh, `display ${n}`);
  else for (const p of rendererPids(host)) if (owners.get(p) === 'console') owners.set(p, 'shared renderer');
  return page;
}

/** One step at rest with `n` displays: whole-app CPU and memory per process, logged as it goes. */
async function measureStep(host, n, owners, { settleSeconds, restSeconds, log }) {
  await sleep(settleSeconds * 1000);
  const cpu = await appCpu(host, restSeconds);
  const mem = await memoryByProcess(host);
  // Named while the processes run (a process's type is read from /proc).
  const step = {
    displays: n,
    cpu,
    pss: mem.pss,
    private: mem.private,
    pssText: describePss(mem.pss, owners),
    privateText: describePss(mem.private, owners),
    renderers: rendererPids(host).length,
  };
  log(
    `  ${n} display${n === 1 ? '' : 's'}: PSS ${fmt(mib(sum(mem.pss)))} MiB (${step.pssText}); ` +
      `private ${fmt(mib(sum(mem.private)))} MiB (${step.privateText}); ` +
      `CPU at rest ${fmt(cpu.pct, 1)} % (host ${fmt(cpu.host, 1)}, renderers ${fmt(cpu.renderers, 1)}, ` +
      `other ${fmt(cpu.other, 1)}; 5-s slices median ${fmt(cpu.sliceMedian, 1)} / max ${fmt(cpu.sliceMax, 1)})`,
  );
  return step;
}

/**
 * Every display through the same draw: the draw brought `drawInSeconds` near, the pages reloaded
 * together, then frame pacing on each and the whole app's CPU through it.
 */
async function measureDrawTogether(server, host, pages, { drawInSeconds, drawRecordSeconds, xPids, log }) {
  // The pages ask for the pending game once per round: after the draw is brought near they
  // are reloaded together, fetch it and draw together.
  const pending = await server.control('draw-in', { seconds: drawInSeconds });
  const drawAt = Date.parse(pending.endedAt);
  await Promise.all(pages.map((p) => p.reload()));
  const soon = (t) => /^00:(\d\d)$/.test(t ?? '') && Number(t.slice(3)) <= drawInSeconds;
  for (const p of pages) await waitFor(async () => soon(await countdownOf(p)), { what: 'the draw brought near' });
  const ballsBefore = await Promise.all(pages.map(ballsOf));
  const wait = drawAt - Date.now() - 1000;
  if (wait > 0) await sleep(wait);
  log(`  four displays through one draw (${drawRecordSeconds} s from the draw time)…`);
  const threadsBefore = appThreadTicks(host, xPids);
  const [cpu, ...frames] = await Promise.all([
    appCpu(host, drawRecordSeconds + 1),
    ...pages.map((p) => recordFrames(p, (drawRecordSeconds + 1) * 1000)),
  ]);
  const threads = cpuLine(threadsBefore, appThreadTicks(host, xPids), 12);
  const ballsAfter = await Promise.all(pages.map(ballsOf));
  frames.forEach((d, i) => log(`    display ${i + 1}: ${describeFrames(d)}`));
  log(`    CPU by thread (all renderers together, X with its compositing manager): ${threads}`);
  log(`    whole app CPU through the draw: ${fmt(cpu.pct, 1)} % of one core`);
  return {
    cpu,
    frames,
    animated: ballsAfter.map((b, i) => b !== ballsBefore[i] && b.split(',').length === 20),
  };
}

export async function measureScale({
  bin = process.env.BENCH_SCALE_BIN || APP,
  flags = process.env.BENCH_SCALE_FLAGS ?? '',
  restSeconds = Number(process.env.BENCH_SCALE_REST_SECONDS ?? 20),
  settleSeconds = 8,
  drawInSeconds = 25,
  drawRecordSeconds = 25,
  barless = false,
  log = () => {},
} = {}) {
  const monitors = tvWall(TVS);
  const desktop = startDesktop({ VEXAL_DESKTOP_TVS: String(TVS) });
  const { display } = desktop;
  const sntp = await startSntp();
  const server = await startGameServer({ roundSeconds: 600, extraArgs: ['--quiet', '--jackpot-chance', '0'] });
  const env = { DISPLAY: display };
  if (flags) env.QTWEBENGINE_CHROMIUM_FLAGS = [process.env.QTWEBENGINE_CHROMIUM_FLAGS, flags].filter(Boolean).join(' ');
  const app = await startApp({ bin, env });
  const out = { display, flags, steps: [], owners: new Map() };
  try {
    const main = await app.main();
    const host = app.proc.pid;
    out.owners.set(host, 'host');
    await storeToken(main, await server.login());
    // The steps count down inside a four-minute round, as at a venue (the bar moves each
    // second), and end before its draw; the draw is brought near after the last step.
    await server.control('draw-in', { seconds: ROUND_SECONDS - 5 });
    // The console's page is the only one so far.
    for (const p of rendererPids(host)) out.owners.set(p, 'console');
    const pages = [];
    for (let n = 0; n <= TVS; n++) {
      if (n > 0) pages.push(await addDisplay(app, main, n, monitors, out.owners));
      out.steps.push(await measureStep(host, n, out.owners, { settleSeconds, restSeconds, log }));
    }
    if (barless) {
      for (const p of pages) await hideBar(p);
      await sleep(3000);
      out.barless = await appCpu(host, restSeconds);
      log(`  ${TVS} displays without the progress bar: CPU at rest ${fmt(out.barless.pct, 1)} %`);
      for (const p of pages) await hideBar(p, true);
    }
    out.draw = await measureDrawTogether(server, host, pages, {
      drawInSeconds,
      drawRecordSeconds,
      xPids: desktop.xPids,
      log,
    });
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
    desktop.stop();
  }
  return out;
}

export const sum = (pss) => [...pss.values()].reduce((a, b) => a + b, 0);

/** "host 120.3, console 40.1, display 1 52.0, zygote 3.2, …" (MiB) from a pid → KiB map. */
function describePss(pss, owners) {
  const parts = new Map();
  for (const [pid, kib] of pss) {
    const name = owners.get(pid) ?? processType(pid) ?? 'gone';
    parts.set(name, (parts.get(name) ?? 0) + kib);
  }
  return [...parts]
    .filter(([, kib]) => kib > 0)
    .map(([k, v]) => `${k} ${fmt(mib(v))}`)
    .join(', ');
}

function describeFrames(d) {
  if (!d.length) return 'no frames';
  return (
    `p50 ${fmt(median(d))} / p95 ${fmt(quantile(d, 0.95))} / max ${fmt(Math.max(...d))} ms; ` +
    `${d.length} frames, ${d.filter((x) => x > 25).length} over 25 ms`
  );
}

/** Table rows of a measureScale result (as bench/run.mjs prints them). */
export function scaleRows(r) {
  const rows = [];
  const shared = r.steps.at(-1).renderers < TVS + 1;
  const note = r.flags ? ` [${r.flags}]` : '';
  for (const s of r.steps) {
    rows.push([
      `four TVs${note}: ${s.displays} display${s.displays === 1 ? '' : 's'}, PSS`,
      `${fmt(mib(sum(s.pss)))} MiB`,
      s.pssText,
    ]);
    rows.push([`  private memory`, `${fmt(mib(sum(s.private)))} MiB`, s.privateText]);
    rows.push([
      `  CPU at rest, whole app`,
      `${fmt(s.cpu.pct, 2)} %`,
      `host ${fmt(s.cpu.host, 2)} / renderers ${fmt(s.cpu.renderers, 2)} / other ${fmt(s.cpu.other, 2)}; ` +
        `5-s slices median ${fmt(s.cpu.sliceMedian, 2)} / max ${fmt(s.cpu.sliceMax, 2)}`,
    ]);
  }
  const added = (k) => r.steps.slice(1).map((s, i) => fmt(mib(sum(s[k]) - sum(r.steps[i][k]))));
  rows.push([
    `  PSS added per display`,
    `${added('pss').join(' / ')} MiB`,
    shared ? 'renderers shared' : 'one renderer each',
  ]);
  rows.push([`  private memory added per display`, `${added('private').join(' / ')} MiB`, '']);
  if (r.draw) {
    r.draw.frames.forEach((d, i) =>
      rows.push([
        `  rAF interval, display ${i + 1} of 4 drawing${r.draw.animated[i] ? '' : ' (NO DRAW SEEN)'}`,
        d.length ? `p50 ${fmt(median(d))} ms` : '—',
        describeFrames(d),
      ]),
    );
    rows.push([`  CPU through the draw, whole app`, `${fmt(r.draw.cpu.pct, 1)} %`, 'of one core (the machine has 2)']);
  }
  return rows;
}

/** What bench/run.mjs calls: measures, logs as it goes, and returns the rows for its table. */
export async function benchScale({ bin, log = console.log } = {}) {
  log('== four TVs on one PC (1 to 4 displays on four 1920x1080 monitors)');
  return scaleRows(await measureScale({ ...(bin ? { bin } : {}), log }));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const { table } = await import('../lib/table.mjs');
  const rows = await benchScale();
  console.log(`\n${table(rows, ['figure', 'value', 'distribution / detail'])}`);
}
