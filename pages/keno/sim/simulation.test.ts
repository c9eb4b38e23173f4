// Seeded simulation of the display's data and clock layer (see runSeed and invariants).
// SIM_SEEDS (default 200) seeds from SIM_FROM (default 1); SIM_SEED=n replays one seed and
// prints its whole trace. scripts/simulate.sh runs as many as asked, on every core.
import { seededSimulation } from '@shared/testing/seeds';
import { runSeed } from './runSeed';

seededSimulation('the display keeps its promises', { env: 'SIM', seeds: 200, traceTail: 150 }, async (seed) => {
  const { violations, trace, simulated } = await runSeed(seed);
  return { violations, trace, simulatedMs: simulated };
});
