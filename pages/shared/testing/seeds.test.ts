import { describe, expect, it } from 'vitest';
import { runSeeds, seedPlan, type SeedOutcome, type SeedPlan } from './seeds';

describe('seedPlan', () => {
  it.each<[string, Record<string, string>, SeedPlan]>([
    ['nothing set: the default count from 1', {}, { seeds: [1, 2, 3], replay: false }],
    ['a count and a start', { P_SEEDS: '2', P_FROM: '40' }, { seeds: [40, 41], replay: false }],
    ['no seeds at all', { P_SEEDS: '0' }, { seeds: [], replay: false }],
    ['one seed: replayed alone, whatever else is set', { P_SEED: '7', P_SEEDS: '50' }, { seeds: [7], replay: true }],
    ['seed 0 is a seed', { P_SEED: '0' }, { seeds: [0], replay: true }],
    ['empty values count as unset', { P_SEED: '', P_SEEDS: '' }, { seeds: [1, 2, 3], replay: false }],
    ['another prefix is not read', { Q_SEED: '9', Q_SEEDS: '1' }, { seeds: [1, 2, 3], replay: false }],
  ])('%s', (_name, env, expected) => {
    expect(seedPlan('P', 3, env)).toEqual(expected);
  });

  it.each([
    ['P_SEEDS', 'ten'],
    ['P_SEEDS', '-1'],
    ['P_SEEDS', '2.5'],
    ['P_FROM', 'x'],
    ['P_SEED', '1e400'],
  ])('refuses %s=%s rather than running nothing', (name, value) => {
    expect(() => seedPlan('P', 3, { [name]: value })).toThrow(`${name}=${value}`);
  });
});

describe('runSeeds', () => {
  const trace = (seed: number) => Array.from({ length: 6 }, (_, i) => `seed ${seed} line ${i}`);
  /** Seed 2 breaks two promises; every other seed passes. */
  const runSeed = async (seed: number): Promise<SeedOutcome> => ({
    violations: seed === 2 ? ['late', 'early'] : [],
    trace: trace(seed),
  });
  const options = { env: 'P', traceTail: 2, file: 'pages/x.test.ts' };

  async function run(plan: SeedPlan) {
    const printed: string[] = [];
    const { failed } = await runSeeds(plan, runSeed, options, (t) => printed.push(t));
    return { failed, printed };
  }

  it('names each failing seed with the command that replays it, and prints the end of its trace', async () => {
    const { failed, printed } = await run({ seeds: [1, 2, 3], replay: false });
    expect(failed).toEqual(['seed 2: late (replay: P_SEED=2 npx vitest run pages/x.test.ts)']);
    expect(printed).toEqual([
      [
        'seed 2: 2 violation(s)',
        'late',
        'early',
        '--- trace (last 2 lines; all of it: P_SEED=2 npx vitest run pages/x.test.ts)',
        'seed 2 line 4',
        'seed 2 line 5',
      ].join('\n'),
    ]);
  });

  it('prints the whole trace of a replayed seed, even one that passes', async () => {
    const passing = await run({ seeds: [5], replay: true });
    expect(passing.failed).toEqual([]);
    expect(passing.printed).toEqual([['seed 5: 0 violation(s)', '--- trace', ...trace(5)].join('\n')]);
    const failing = await run({ seeds: [2], replay: true });
    expect(failing.failed).toHaveLength(1);
    expect(failing.printed[0].split('\n').slice(-6)).toEqual(trace(2));
  });

  it('runs the seeds one at a time, in order', async () => {
    const events: string[] = [];
    const slow = async (seed: number): Promise<SeedOutcome> => {
      events.push(`start ${seed}`);
      await new Promise((r) => setTimeout(r, 3 - seed));
      events.push(`end ${seed}`);
      return { violations: [], trace: [] };
    };
    await runSeeds({ seeds: [1, 2], replay: false }, slow, options, () => undefined);
    expect(events).toEqual(['start 1', 'end 1', 'start 2', 'end 2']);
  });

  it('shows ten violations of a seed and counts the rest', async () => {
    const many = async (): Promise<SeedOutcome> => ({
      violations: Array.from({ length: 13 }, (_, i) => `v${i}`),
      trace: [],
    });
    const printed: string[] = [];
    await runSeeds({ seeds: [4], replay: false }, many, options, (t) => printed.push(t));
    const lines = printed[0].split('\n');
    expect(lines.slice(1, 12)).toEqual([...Array.from({ length: 10 }, (_, i) => `v${i}`), '… and 3 more']);
  });

  it('adds up the time the seeds covered, counting a run that keeps no count as none', async () => {
    const covering = async (seed: number): Promise<SeedOutcome> => ({
      violations: [],
      trace: [],
      ...(seed === 3 ? {} : { simulatedMs: seed * 1000 }),
    });
    const { simulatedMs } = await runSeeds({ seeds: [1, 2, 3], replay: false }, covering, options, () => undefined);
    expect(simulatedMs).toBe(3000);
  });
});
