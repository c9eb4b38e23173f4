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
  try {
    const main = await app.main();
    const hostPid = app.proc.pid;
    await sleep(settleSeconds * 1000);
    out.memory[0] = await sampleTreePss(hostPid);
    out.consolePaths = await loadedPaths(main);
    log(`  memory with 0 displays: ${(out.memory[0].total / 1024).toFixed(1)} MiB`);

    await storeToken(main, await server.login());
    // The display will count down to this draw: far enough for the rest measurement.
    const drawIn = 2 * settleSeconds + restSeconds + blinkSeconds + traceSeconds + 20;
    const pending = await server.control('draw-in', { seconds: drawIn });
    const drawAt = Date.parse(pending.endedAt);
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
    out.rendererShared = !fresh;
    const rendererPid = fresh ?? renderers(hostPid).at(-1);
    await sleep(settleSeconds * 1000);
    out.memory[1] = await sampleTreePss(hostPid);
    out.displayPaths = await loadedPaths(display);
    out.timerAtRest = await display.evaluate(() => document.body.innerText.match(/\d\d:\d\d/g)?.slice(0, 3) ?? []);
    log(
      `  memory with 1 display: ${(out.memory[1].total / 1024).toFixed(1)} MiB; countdown ${out.timerAtRest.join(' ')}`,
    );

    out.restAnimations = await display.evaluate(() =>
      document
        .getAnimations()
        .filter((a) => a.playState === 'running')
        .map(
          (a) =>
            `${a.animationName ?? a.transitionProperty ?? 'script'} on ${a.effect?.target?.tagName?.toLowerCase()}.${String(a.effect?.target?.className ?? '').split(' ')[0]} ×${a.effect?.getTiming().iterations}`,
        ),
    );
    log(`  running animations at rest: ${out.restAnimations.length ? out.restAnimations.join('; ') : 'none'}`);
    log(
      `  CPU at rest for ${restSeconds} s (display renderer pid ${rendererPid}${out.rendererShared ? ', shared' : ''})…`,
    );
    // The CPU window runs with no DevTools domain enabled on the display, so the counters' own
    // work is not in its figure; Blink's counters get a window after it.
    const threadsBefore = threadTicksByName(hostPid);
    out.cpu = await measureCpu(
      { renderer: rendererPid, host: hostPid, app: [hostPid, ...descendants(hostPid)] },
      { seconds: restSeconds },
    );
    const threadsAfter = threadTicksByName(hostPid);
    const blink = await startMetrics(display);
    await sleep(blinkSeconds * 1000);
    out.blink = await blink();
    out.hostThreads = Object.entries(threadsAfter)
      .map(([name, t]) => [name, (((t - (threadsBefore[name] ?? 0)) / CLK_TCK) * 100) / restSeconds])
      .filter(([, pct]) => pct >= 0.5)
      .sort((a, b) => b[1] - a[1]);
    log(
      `  Blink at rest: ${out.blink.layoutsPerS.toFixed(2)} layouts/s, ${out.blink.stylesPerS.toFixed(2)} style recalcs/s`,
    );
    log(`  tracing ${traceSeconds} s at rest…`);
    out.trace = await traceCounts(display, traceSeconds, { rendererPid });
    log(
      `  trace at rest: ${out.trace.paintsPerS.toFixed(2)} paints/s, ${out.trace.pageFramesPerS.toFixed(2)} page frames/s, ${out.trace.displaySwapsPerS.toFixed(2)} display swaps/s; most frequent: ${out.trace.top.map(([n, c]) => `${n} ${c}`).join(', ')}`,
    );
    const ballsBefore = await display.evaluate(() =>
      [...document.querySelectorAll('.ball')].map((b) => b.textContent).join(','),
    );
    out.frameRest = await recordFrames(display, 3000);

    const wait = drawAt - Date.now() - 1000;
    if (wait > 0) await sleep(wait);
    log(`  recording frames through the draw (${drawRecordSeconds} s from the draw time)…`);
    out.frameDraw = await recordFrames(display, (drawRecordSeconds + 1) * 1000);
    const ballsAfter = await display.evaluate(() =>
      [...document.querySelectorAll('.ball')].map((b) => b.textContent).join(','),
    );
    out.drawAnimated = ballsAfter !== ballsBefore && ballsAfter.split(',').length === 20;

    await openDisplay(app, main, { monitor: 1 });
    await sleep(settleSeconds * 1000);
    out.memory[2] = await sampleTreePss(hostPid);
    log(`  memory with 2 displays: ${(out.memory[2].total / 1024).toFixed(1)} MiB`);
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
  }
  return out;
}
