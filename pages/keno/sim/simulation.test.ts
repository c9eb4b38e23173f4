// Seeded simulation of the display's data and clock layer (see runSeed and invariants).
// SIM_SEEDS (default 200) seeds from SIM_FROM (default 1); SIM_SEED=n replays one seed and
// prints its whole trace. scripts/simulate.sh runs as many as asked, on every core.
import { expect, it } from 'vitest';
import { runSeed } from './runSeed';

const one = process.env.SIM_SEED ? Number(process.env.SIM_SEED) : null;
const from = Number(process.env.SIM_FROM ?? 1);
const count = Number(process.env.SIM_SEEDS ?? 200);
const seeds = one !== null ? [one] : Array.from({ length: count }, (_, i) => from + i);

it(`the display keeps its promises through ${seeds.length} seeded runs`, { timeout: 0 }, async () => {
  const failed: string[] = [];
  let simulated = 0;
  const t = performance.now();
  for (const seed of seeds) {
    const r = await runSeed(seed);
    simulated += r.simulated;
    if (r.violations.length === 0 && one === null) continue;
    const trace = one !== null ? r.trace : r.trace.slice(-150);
    console.log(
      `seed ${seed}: ${r.violations.length} violation(s)\n${r.violations.join('\n')}\n--- trace${one === null ? ' (last 150 lines; SIM_SEED=' + seed + ' for all)' : ''}\n${trace.join('\n')}`,
    );
    if (r.violations.length > 0) failed.push(`seed ${seed}: ${r.violations[0]}`);
  }
  const ms = performance.now() - t;
  console.log(
    `simulation: ${seeds.length} seeds, ${(simulated / 3_600_000).toFixed(1)} h simulated in ${(ms / 1000).toFixed(1)} s (${(((ms / seeds.length) * 1000) / 1000).toFixed(0)} ms per seed); ${failed.length} failed`,
  );
  expect(failed).toEqual([]);
});
