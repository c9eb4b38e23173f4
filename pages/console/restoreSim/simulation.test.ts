// Seeded simulation of the console's restore after a restart (see runSeed).
// RESTORE_SIM_SEEDS (default 200) seeds from RESTORE_SIM_FROM (default 1);
// RESTORE_SIM_SEED=n replays one seed and prints its whole trace.
import { seededSimulation } from '@shared/testing/seeds';
import { runSeed } from './runSeed';

seededSimulation('the restore keeps its promises', { env: 'RESTORE_SIM', seeds: 200, traceTail: 80 }, runSeed);
