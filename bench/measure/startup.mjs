// Start → first contentful paint of the first window: the app's console against a bare
// Qt WebEngine window with a trivial page, measured the same way, runs interleaved. The start
// is startApp's spawn moment (same clock as performance.timeOrigin in the page).
import { startApp, waitFor, CONSOLE_URL } from '../../testkit/app.mjs';
import { median, quantile } from '../lib/stats.mjs';

const BARE = /^http:\/\/bare\.invalid\//;
const POLL_MS = 20;

/** Wall-clock time of the page's first contentful paint (waits for it). */
function firstPaintAt(page, ms = 15000) {
  return waitFor(
    () =>
      page.evaluate(() => {
        const e = performance.getEntriesByName('first-contentful-paint')[0];
        return e ? performance.timeOrigin + e.startTime : null;
      }),
    { timeoutMs: ms, intervalMs: POLL_MS, what: 'first contentful paint' },
  );
}

async function once(bin, re) {
  const run = await startApp({ bin, pollMs: POLL_MS });
  try {
    const page = await run.page(re);
    const paintedAt = await firstPaintAt(page);
    return paintedAt - run.spawnedAt;
  } finally {
    await run.stop();
  }
}

export async function measureStartup({ app, bare, runs = 5, log = () => {} }) {
  const appMs = [];
  const bareMs = [];
  for (let i = 0; i < runs; i++) {
    bareMs.push(await once(bare, BARE));
    appMs.push(await once(app, CONSOLE_URL));
    log(`  start run ${i + 1}/${runs}: bare ${bareMs.at(-1)} ms, console ${appMs.at(-1)} ms`);
  }
  const summary = (v) => ({ median: median(v), min: Math.min(...v), p90: quantile(v, 0.9), all: v });
  return { app: summary(appMs), bare: summary(bareMs), ratio: median(appMs) / median(bareMs) };
}
