// Seeded simulation of the console's restore after a restart (see runSeed).
// RESTORE_SIM_SEEDS (default 200) seeds from RESTORE_SIM_FROM (default 1);
// RESTORE_SIM_SEED=n replays one seed and prints its whole trace.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { runSeed } from './runSeed';

const one = process.env.RESTORE_SIM_SEED ? Number(process.env.RESTORE_SIM_SEED) : null;
const from = Number(process.env.RESTORE_SIM_FROM ?? 1);
const count = Number(process.env.RESTORE_SIM_SEEDS ?? 200);
const seeds = one !== null ? [one] : Array.from({ length: count }, (_, i) => from + i);

beforeEach(() => vi.useFakeTimers({ now: 1_800_000_000_000 }));
afterEach(() => vi.useRealTimers());

it(`the restore keeps its promises through ${seeds.length} seeded runs`, { timeout: 0 }, async () => {
  const failed: string[] = [];
  for (const seed of seeds) {
    vi.setSystemTime(1_800_000_000_000);
    const r = await runSeed(seed);
    if (r.violations.length === 0 && one === null) continue;
    const trace = one !== null ? r.trace : r.trace.slice(-80);
    console.log(
      `seed ${seed}: ${r.violations.length} violation(s)\n${r.violations.join('\n')}\n--- trace${one === null ? ` (last 80 lines; RESTORE_SIM_SEED=${seed} for all)` : ''}\n${trace.join('\n')}`,
    );
    if (r.violations.length > 0) failed.push(`seed ${seed}: ${r.violations[0]}`);
  }
  console.log(`restore simulation: ${seeds.length} seeds; ${failed.length} failed`);
  expect(failed).toEqual([]);
});
