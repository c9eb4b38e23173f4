// The driver of the pages' seeded simulations: which seeds to run, taken from the
// environment, and one test that runs them in turn and names every failing seed with the
// command that replays it exactly. A simulation supplies `runSeed`, which builds its whole
// world from the seed (fake clock included) and takes it down again, so that a seed run
// alone does what it did among the others.
import path from 'node:path';
import { expect, it } from 'vitest';

/** What one seeded run found: the promises it saw broken (none when it passed) and its trace. */
export interface SeedOutcome {
  violations: string[];
  trace: string[];
  /** Time the run covered on its fake clock, in ms, when the simulation keeps count. */
  simulatedMs?: number;
}

export type RunSeed = (seed: number) => Promise<SeedOutcome>;

export interface SeedPlan {
  seeds: number[];
  /** One seed was asked for: its whole trace is printed, whether it passes or not. */
  replay: boolean;
}

export type Environment = Record<string, string | undefined>;

function wholeNumber(env: Environment, name: string, fallback: number, least: number): number {
  const text = env[name];
  if (text === undefined || text === '') return fallback;
  const n = Number(text);
  if (!Number.isSafeInteger(n) || n < least) throw new Error(`${name}=${text}: expected a whole number >= ${least}`);
  return n;
}

/**
 * The seeds to run for the variables named `<prefix>_…`: `<prefix>_SEED=n` replays seed n
 * alone; otherwise `<prefix>_SEEDS` seeds (default `count`) from `<prefix>_FROM` (default 1).
 */
export function seedPlan(prefix: string, count: number, env: Environment = process.env): SeedPlan {
  if (env[`${prefix}_SEED`]) {
    return { seeds: [wholeNumber(env, `${prefix}_SEED`, 0, Number.MIN_SAFE_INTEGER)], replay: true };
  }
  const from = wholeNumber(env, `${prefix}_FROM`, 1, Number.MIN_SAFE_INTEGER);
  const n = wholeNumber(env, `${prefix}_SEEDS`, count, 0);
  return { seeds: Array.from({ length: n }, (_, i) => from + i), replay: false };
}

export interface SimulationOptions {
  /** Prefix of the variables that choose the seeds (see `seedPlan`). */
  env: string;
  /** Seeds run when the environment names none. */
  seeds: number;
  /** Lines of a failing seed's trace printed in a batch; a replay prints them all. */
  traceTail: number;
}

/** Violations printed for one seed; a run may find many more once something broke. */
const VIOLATIONS_SHOWN = 10;

/**
 * Runs the plan's seeds one after another, prints what each failing seed (or the replayed
 * one) found, and returns one line per failing seed saying how to replay it; `file` is the
 * test file to name in that command.
 */
export async function runSeeds(
  plan: SeedPlan,
  runSeed: RunSeed,
  options: Omit<SimulationOptions, 'seeds'> & { file: string },
  print: (text: string) => void = console.log,
): Promise<{ failed: string[]; simulatedMs: number }> {
  const failed: string[] = [];
  let simulatedMs = 0;
  for (const seed of plan.seeds) {
    const { violations, trace, simulatedMs: covered = 0 } = await runSeed(seed);
    simulatedMs += covered;
    if (violations.length === 0 && !plan.replay) continue;
    const replay = `${options.env}_SEED=${seed} npx vitest run ${options.file}`;
    const shown = plan.replay ? trace : trace.slice(-options.traceTail);
    const more = violations.length > VIOLATIONS_SHOWN ? [`… and ${violations.length - VIOLATIONS_SHOWN} more`] : [];
    print(
      [
        `seed ${seed}: ${violations.length} violation(s)`,
        ...violations.slice(0, VIOLATIONS_SHOWN),
        ...more,
        plan.replay ? '--- trace' : `--- trace (last ${options.traceTail} lines; all of it: ${replay})`,
        ...shown,
      ].join('\n'),
    );
    if (violations.length > 0) failed.push(`seed ${seed}: ${violations[0]} (replay: ${replay})`);
  }
  return { failed, simulatedMs };
}

/**
 * One test, "<name> through <n> seeded runs", that runs `runSeed` for the seeds the
 * environment asks for and fails naming every seed that broke a promise.
 */
export function seededSimulation(name: string, options: SimulationOptions, runSeed: RunSeed): void {
  const plan = seedPlan(options.env, options.seeds);
  it(`${name} through ${plan.seeds.length} seeded runs`, { timeout: 0 }, async () => {
    const testPath = expect.getState().testPath ?? '';
    const file = path.relative(process.cwd(), testPath) || testPath;
    const started = performance.now();
    const { failed, simulatedMs } = await runSeeds(plan, runSeed, { ...options, file });
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    const covered = simulatedMs > 0 ? ` (${(simulatedMs / 3_600_000).toFixed(1)} h simulated)` : '';
    // scripts/simulate.sh picks this line out of each part's output.
    console.log(`simulation: ${name}: ${plan.seeds.length} seeds in ${seconds} s${covered}; ${failed.length} failed`);
    expect(failed).toEqual([]);
  });
}
