// One seeded run of the console after a restart: the session, the window registry, the
// display record's keeper and the restore, wired as the console wires them, over the fake
// host, with a model of the game server (up or down, tokens accepted or expired, slow
// answers) and an operator and a desktop that do things at random times: cancel, sign out,
// sign in, start and stop displays, windows closed, a display refused with 401, monitors
// switched off and on, the console page starting over while its displays run (its renderer
// ended). The screen manager is modelled as the page runs it: shown while signed in, one panel
// per listed monitor, each registered with the restore, armed once there are panels.
// Invariants are checked after every step, among them: never two displays on one monitor.
import { vi } from 'vitest';
import { Store } from '@shared/host';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import type { SeedOutcome } from '@shared/testing/seeds';
import { Random } from '@shared/testing/random';
import { readLastRun } from '../consoleState';
import { pickAct } from './acts';
import { check, checkEnd } from './checks';
import { syncScreenManager } from './screenManager';
import { lastRunOnDesktop, openConsole, serveGame, startTrace, type World } from './world';

const RUN_MS = 90_000;

/** The fake clock's time when each run starts. */
const START_MS = 1_800_000_000_000;

export async function runSeed(seed: number): Promise<SeedOutcome> {
  // A fresh fake clock for every seed: nothing one run leaves pending reaches the next.
  vi.useFakeTimers({ now: START_MS });
  // The windows' ULIDs take their randomness from the page's cryptographic source: seeded
  // here, on a generator of its own, so a replayed seed prints the very same labels.
  const labels = new Random(seed ^ 0x5bd1e995);
  const source = vi.spyOn(crypto, 'getRandomValues').mockImplementation((array: ArrayBufferView) => {
    const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
    for (let i = 0; i < bytes.length; i++) bytes[i] = labels.int(0, 255);
    return array;
  });
  try {
    return await runOn(seed);
  } finally {
    source.mockRestore();
    vi.useRealTimers();
  }
}

async function runOn(seed: number): Promise<SeedOutcome> {
  const rng = new Random(seed);
  const t = startTrace();
  const desk = serveGame(rng, t, lastRunOnDesktop(rng, t));
  const store = await Store.load('settings.bin');
  const w = openConsole(rng, t, desk, store, await readLastRun(store));
  const quiet = rng.chance(0.2); // some runs only wait: the restore on its own
  try {
    while (t.now() < RUN_MS) {
      await vi.advanceTimersByTimeAsync(rng.chance(0.3) ? rng.range(2000, 12_000) : rng.range(20, 1500));
      if (!quiet || rng.chance(0.1)) await pickAct(rng)(w);
      await vi.advanceTimersByTimeAsync(0);
      await syncScreenManager(w);
      await vi.advanceTimersByTimeAsync(0);
      check(w);
    }
    // Let everything under way finish, with the server up.
    desk.up = true;
    desk.upSince = t.now();
    await vi.advanceTimersByTimeAsync(20_000);
    await syncScreenManager(w);
    await vi.advanceTimersByTimeAsync(10_000);
    checkEnd(w);
  } finally {
    takeDown(w);
  }
  return { violations: t.violations, trace: t.trace };
}

/** Disposes what the run made, so that nothing of it reaches the next seed. */
function takeDown(w: World): void {
  for (const p of w.panels.values()) p.dispose();
  w.state.dispose();
  w.disposeWatch();
  setUnauthorizedHandler(null);
}
