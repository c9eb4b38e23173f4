// The browser's own counters for a page over a window of time, taken over the DevTools
// protocol: Blink's layout and style figures (Performance.getMetrics deltas) and, from a trace,
// the paints of the page's renderer and the frames the compositors produce.
import { sleep } from '../../testkit/net.mjs';

const METRICS = [
  'LayoutCount',
  'RecalcStyleCount',
  'LayoutDuration',
  'RecalcStyleDuration',
  'ScriptDuration',
  'TaskDuration',
];

async function metrics(client) {
  const { metrics: list } = await client.send('Performance.getMetrics');
  return Object.fromEntries(list.filter((m) => METRICS.includes(m.name)).map((m) => [m.name, m.value]));
}

/**
 * Starts Blink's counters on `page`; the returned function gives the per-second rates since
 * then: { layoutsPerS, stylesPerS, layoutMsPerS, styleMsPerS, scriptMsPerS, taskMsPerS }.
 */
export async function startMetrics(page) {
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable', { timeDomain: 'timeTicks' });
  const first = await metrics(client);
  const t0 = performance.now();
  return async () => {
    const last = await metrics(client);
    const s = (performance.now() - t0) / 1000;
    await client.send('Performance.disable').catch(() => {});
    await client.detach().catch(() => {});
    const rate = (k, scale = 1) => ((last[k] - first[k]) * scale) / s;
    return {
      seconds: s,
      layoutsPerS: rate('LayoutCount'),
      stylesPerS: rate('RecalcStyleCount'),
      layoutMsPerS: rate('LayoutDuration', 1000),
      styleMsPerS: rate('RecalcStyleDuration', 1000),
      scriptMsPerS: rate('ScriptDuration', 1000),
      taskMsPerS: rate('TaskDuration', 1000),
    };
  };
}

/** Trace events counted per second, by name (complete, begin and instant events). */
const COUNTED = {
  paintsPerS: 'Paint',
  // A compositor frame drawn by the renderer's compositor (cc) for the page.
  pageFramesPerS: 'DrawFrame',
  // A frame drawn and swapped by the display compositor (in the host's GPU thread): each one
  // is handed to Qt, which copies it into the window.
  displaySwapsPerS: 'Display::DrawAndSwap',
};

/**
 * Traces the whole browser for `seconds` and counts, per second, the events of COUNTED:
 * paints of `rendererPid` (every process when null), the page's compositor
 * frames and the display compositor's swaps. Also returns the most frequent event names.
 */
export async function traceCounts(page, seconds, { rendererPid = null } = {}) {
  const client = await page.target().createCDPSession();
  const events = [];
  client.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const done = new Promise((r) => client.once('Tracing.tracingComplete', r));
  await client.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {
      recordMode: 'recordContinuously',
      // ('cc' would name more of the compositor's work, but tracing it crashes this
      // Chromium's renderers.)
      includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.frame', 'viz'],
    },
  });
  const t0 = performance.now();
  await sleep(seconds * 1000);
  await client.send('Tracing.end');
  await done;
  const s = (performance.now() - t0) / 1000;
  await client.detach().catch(() => {});
  const kept = events.filter((e) => e.ph === 'X' || e.ph === 'B' || e.ph === 'I' || e.ph === 'i' || e.ph === 'n');
  const byName = new Map();
  for (const e of kept) byName.set(e.name, (byName.get(e.name) ?? 0) + 1);
  const out = { seconds: s };
  for (const [key, name] of Object.entries(COUNTED)) {
    const perRenderer = key === 'paintsPerS';
    const n = kept.filter((e) => e.name === name && (!perRenderer || !rendererPid || e.pid === rendererPid)).length;
    out[key] = n / s;
  }
  out.top = [...byName.entries()].sort((a, b) => b[1] - a[1]).slice(0, 12);
  return out;
}
