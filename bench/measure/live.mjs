// The measurements that need the app running against the demo game server: memory with
// 0, 1 and 2 display windows, CPU at rest during a countdown, frame pacing through a draw,
// Blink's layout/style/paint counters and the compositors' frames at rest, and what each entry
// page loaded. `bin` is the app to measure (this build unless told); `env` is added to its
// environment (QT_QUICK_BACKEND=rhi: the hardware drawing path).
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { renderers, threadTicksByName, descendants, CLK_TCK } from '../../testkit/procfs.mjs';
import { startMetrics, traceCounts } from '../lib/counters.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { openDisplay } from '../../testkit/display.mjs';
import { sampleTreePss } from './memory.mjs';
import { measureCpu } from './cpu.mjs';
import { recordFrames } from './frames.mjs';
import { loadedPaths } from './sizes.mjs';

const pssMiB = (pss) => (pss.total / 1024).toFixed(1);
const ballsOf = (display) =>
  display.evaluate(() => [...document.querySelectorAll('.ball')].map((b) => b.textContent).join(','));

/** Opens a display on the first monitor; `rendererPid` is its renderer (`shared` when not a new one). */
async function openFirstDisplay(app, main, hostPid) {
  const before = new Set(renderers(hostPid));
  const { page: display } = await openDisplay(app, main, { monitor: 0 });
  const fresh = await waitFor(
    () =>
      renderers(hostPid)
        .filter((p) => !before.has(p))
        .at(-1),
    {
      what: 'display renderer',
      timeoutMs: 5000,
    },
  ).catch(() => null);
  return { display, shared: !fresh, rendererPid: fresh ?? renderers(hostPid).at(-1) };
}

/** The page's running animations, as "name on tag.class ×iterations". */
function runningAnimations(display) {
  return display.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === 'running')
      .map(
        (a) =>
          `${a.animationName ?? a.transitionProperty ?? 'script'} on ${a.effect?.target?.tagName?.toLowerCase()}.${String(a.effect?.target?.className ?? '').split(' ')[0]} ×${a.effect?.getTiming().iterations}`,
      ),
  );
}

/**
 * The display at rest: CPU of its renderer, the host and the whole app with the host's busiest
 * threads, then Blink's counters, then a trace of paints and frames.
 */
async function measureRest(
  display,
  hostPid,
  { rendererPid, shared },
  { restSeconds, blinkSeconds, traceSeconds, log },
) {
  log(`  CPU at rest for ${restSeconds} s (display renderer pid ${rendererPid}${shared ? ', shared' : ''})…`);
  // The CPU window runs with no DevTools domain enabled on the display, so the counters' own
  // work is not in its figure; Blink's counters get a window after it.
  const threadsBefore = threadTicksByName(hostPid);
  const cpu = await measureCpu(
    { renderer: rendererPid, host: hostPid, app: [hostPid, ...descendants(hostPid)] },
    { seconds: restSeconds },
  );
  const threadsAfter = threadTicksByName(hostPid);
  const startBlink = await startMetrics(display);
  await sleep(blinkSeconds * 1000);
  const blink = await startBlink();
  const hostThreads = Object.entries(threadsAfter)
    .map(([name, t]) => [name, (((t - (threadsBefore[name] ?? 0)) / CLK_TCK) * 100) / restSeconds])
    .filter(([, pct]) => pct >= 0.5)
    .sort((a, b) => b[1] - a[1]);
  log(`  Blink at rest: ${blink.layoutsPerS.toFixed(2)} layouts/s, ${blink.stylesPerS.toFixed(2)} style recalcs/s`);
  log(`  tracing ${traceSeconds} s at rest…`);
  const trace = await traceCounts(display, traceSeconds, { rendererPid });
  log(
    `  trace at rest: ${trace.paintsPerS.toFixed(2)} paints/s, ${trace.pageFramesPerS.toFixed(2)} page frames/s, ${trace.displaySwapsPerS.toFixed(2)} display swaps/s; most frequent: ${trace.top.map(([n, c]) => `${n} ${c}`).join(', ')}`,
  );
  return { cpu, blink, hostThreads, trace };
}

/** Frames for 3 s at rest, then through the draw at `drawAt`; whether the draw was animated. */
async function recordDraw(display, drawAt, { drawRecordSeconds, log }) {
  const ballsBefore = await ballsOf(display);
  const frameRest = await recordFrames(display, 3000);
  const wait = drawAt - Date.now() - 1000;
  if (wait > 0) await sleep(wait);
  log(`  recording frames through the draw (${drawRecordSeconds} s from the draw time)…`);
  const frameDraw = await recordFrames(display, (drawRecordSeconds + 1) * 1000);
  const ballsAfter = await ballsOf(display);
  return { frameRest, frameDraw, drawAnimated: ballsAfter !== ballsBefore && ballsAfter.split(',').length === 20 };
}

export async function measureLive({
  bin,
  restSeconds = 60,
  traceSeconds = 10,
  blinkSeconds = 15,
  settleSeconds = 8,
  drawRecordSeconds = 25,
  env = {},
  log = () => {},
}) {
  const sntp = await startSntp();
  const server = await startGameServer({ roundSeconds: 600, extraArgs: ['--quiet'] });
  const app = await startApp({ ...(bin ? { bin } : {}), env });
  const out = { memory: {} };
  const settle = () => sleep(settleSeconds * 1000);
  try {
    const main = await app.main();
    const hostPid = app.proc.pid;
    await settle();
    out.memory[0] = await sampleTreePss(hostPid);
    out.consolePaths = await loadedPaths(main);
    log(`  memory with 0 displays: ${pssMiB(out.memory[0])} MiB`);

    await storeToken(main, await server.login());
    // The display will count down to this draw: far enough for the rest measurement.
    const drawIn = 2 * settleSeconds + restSeconds + blinkSeconds + traceSeconds + 20;
    const pending = await server.control('draw-in', { seconds: drawIn });
    const drawAt = Date.parse(pending.endedAt);
    const renderer = await openFirstDisplay(app, main, hostPid);
    const { display } = renderer;
    out.rendererShared = renderer.shared;
    await settle();
    out.memory[1] = await sampleTreePss(hostPid);
    out.displayPaths = await loadedPaths(display);
    out.timerAtRest = await display.evaluate(() => document.body.innerText.match(/\d\d:\d\d/g)?.slice(0, 3) ?? []);
    log(`  memory with 1 display: ${pssMiB(out.memory[1])} MiB; countdown ${out.timerAtRest.join(' ')}`);

    out.restAnimations = await runningAnimations(display);
    log(`  running animations at rest: ${out.restAnimations.length ? out.restAnimations.join('; ') : 'none'}`);
    Object.assign(out, await measureRest(display, hostPid, renderer, { restSeconds, blinkSeconds, traceSeconds, log }));
    Object.assign(out, await recordDraw(display, drawAt, { drawRecordSeconds, log }));

    await openDisplay(app, main, { monitor: 1 });
    await settle();
    out.memory[2] = await sampleTreePss(hostPid);
    log(`  memory with 2 displays: ${pssMiB(out.memory[2])} MiB`);
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
  }
  return out;
}
