// Start → first contentful paint of the first window: the app's console against a bare
// Qt WebEngine window with a trivial page, measured the same way, runs interleaved.
import { launch, firstPaintAt } from '../lib/launch.mjs';
import { median, quantile } from '../lib/stats.mjs';

const CONSOLE = /^vexal:\/\/localhost\/(|login|vexal|index\.html)([?#].*)?$/;
const BARE = /^http:\/\/bare\.invalid\//;

async function once(binary, re) {
  const run = await launch(binary);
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
    appMs.push(await once(app, CONSOLE));
    log(`  start run ${i + 1}/${runs}: bare ${bareMs.at(-1)} ms, console ${appMs.at(-1)} ms`);
  }
  const summary = (v) => ({ median: median(v), min: Math.min(...v), p90: quantile(v, 0.9), all: v });
  return { app: summary(appMs), bare: summary(bareMs), ratio: median(appMs) / median(bareMs) };
}
