// Memory of the whole app: PSS of the host plus every QtWebEngineProcess below it.
import { treePss } from '../../testkit/procfs.mjs';
import { sleep } from '../../testkit/net.mjs';
import { median } from '../lib/stats.mjs';

/** Median of a few PSS samples (KiB) a second apart, total and by process type. */
export async function sampleTreePss(hostPid, samples = 3) {
  const runs = [];
  for (let i = 0; i < samples; i++) {
    if (i) await sleep(1000);
    runs.push(treePss(hostPid));
  }
  const types = [...new Set(runs.flatMap((r) => Object.keys(r.byType)))];
  return {
    total: median(runs.map((r) => r.total)),
    byType: Object.fromEntries(types.map((t) => [t, median(runs.map((r) => r.byType[t] ?? 0))])),
  };
}
