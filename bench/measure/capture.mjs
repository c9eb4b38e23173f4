// What the screen panels' live pictures cost: the host's "capture_preview" on two display
// windows (one per monitor), asked from the console's window the way a panel asks, and the
// console's decoding of each picture. Captures run in bursts between equally long quiet spells,
// so the machine's own background (the displays counting down, other work on a shared machine)
// is measured alongside and taken away; the whole app's process tree is counted (host and
// every QtWebEngineProcess). The figure is then put at the panel's rate, one picture every 5 s.
import { startApp, sleep } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { openDisplay, MONITORS } from '../../testkit/display.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { CLK_TCK, cpuTicks, descendants } from '../../testkit/procfs.mjs';
import { median } from '../lib/stats.mjs';

/** The panels' rhythm: one picture of the shown panel's TV every 5 s. */
export const PICTURE_EVERY_MS = 5000;
/** The width a panel asks for: its preview box in device pixels on the 500-px console. */
const PANEL_WIDTH = 468;

const treeTicks = (hostPid) => [hostPid, ...descendants(hostPid)].reduce((a, p) => a + (cpuTicks(p) ?? 0), 0);

/** CPU ms of the app's tree and wall ms while `work` runs. */
async function cpuOf(hostPid, work) {
  const t0 = treeTicks(hostPid);
  const w0 = performance.now();
  await work();
  return { cpuMs: ((treeTicks(hostPid) - t0) / CLK_TCK) * 1000, wallMs: performance.now() - w0 };
}

export async function measureCapture({ bin, rounds = 5, perBurst = 20, log = () => {} } = {}) {
  const sntp = await startSntp();
  const server = await startGameServer({ roundSeconds: 600, extraArgs: ['--quiet'] });
  const app = await startApp(bin ? { bin } : {});
  try {
    const main = await app.main();
    const hostPid = app.proc.pid;
    await storeToken(main, await server.login());
    await server.control('draw-in', { seconds: 500 });
    const displays = [];
    for (const monitor of [0, 1]) displays.push(await openDisplay(app, main, { monitor }));
    await sleep(8000);

    const capture = (label) => hostInvoke(main, 'plugin:window|capture_preview', { label, width: PANEL_WIDTH });
    const first = await capture(displays[0].label);
    if (!first.ok || typeof first.value !== 'string') throw new Error(`capture: ${JSON.stringify(first)}`);
    const sizes = [];
    for (const d of displays) {
      const r = await capture(d.label);
      sizes.push(
        `${MONITORS[displays.indexOf(d)].width}x${MONITORS[displays.indexOf(d)].height} → ${Math.round(r.value.length / 1024)} KiB`,
      );
    }
    log(`  one picture per display (data: URL text): ${sizes.join(', ')}`);

    // Bursts of captures against quiet spells of the same length.
    const perCapture = [];
    for (let r = 0; r < rounds; r++) {
      const burst = await cpuOf(hostPid, async () => {
        for (let i = 0; i < perBurst; i++) await capture(displays[i % 2].label);
      });
      const quiet = await cpuOf(hostPid, () => sleep(burst.wallMs));
      const ms = (burst.cpuMs - (quiet.cpuMs * burst.wallMs) / quiet.wallMs) / perBurst;
      perCapture.push(ms);
      log(
        `  burst ${r + 1}: ${perBurst} captures in ${burst.wallMs.toFixed(0)} ms wall, app ${burst.cpuMs.toFixed(0)} ms CPU; quiet ${quiet.cpuMs.toFixed(0)} ms → ${ms.toFixed(1)} ms per capture`,
      );
    }

    // The console decodes and shows each picture: its CPU the same way, burst against quiet.
    const url = first.value;
    const decodes = 50;
    const decode = await cpuOf(hostPid, () =>
      main.evaluate(
        async (src, n) => {
          for (let i = 0; i < n; i++) {
            const img = new Image();
            img.src = `${src}#${i}`;
            await img.decode();
          }
        },
        url,
        decodes,
      ),
    );
    const decodeQuiet = await cpuOf(hostPid, () => sleep(decode.wallMs));
    const decodeMs = Math.max(0, (decode.cpuMs - (decodeQuiet.cpuMs * decode.wallMs) / decodeQuiet.wallMs) / decodes);

    const hostMs = median(perCapture);
    const pct = ((hostMs + decodeMs) / PICTURE_EVERY_MS) * 100;
    log(
      `  capture ${hostMs.toFixed(1)} ms CPU (median of ${rounds}), decode in the console ${decodeMs.toFixed(2)} ms → ${pct.toFixed(2)} % of a core per display at one picture every ${PICTURE_EVERY_MS / 1000} s`,
    );
    return { hostMs, hostAll: perCapture, decodeMs, pct, sizes };
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
  }
}
