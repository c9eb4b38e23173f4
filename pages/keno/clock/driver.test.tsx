import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueryClient } from '@tanstack/solid-query';
import { createComputed, createEffect, createRoot, createSignal, on, useContext, type JSX } from 'solid-js';
import type { FakeHost } from '@shared/testing/fakeHost';
import { DisplayQueryContext } from '../data/context';
import { displayKeys } from '../data/queryKeys';
import { useClub, useHistory, useJackpot, useLastGame } from '../data/readers';
import type { LastGame } from '../data/models';
import { FakeServer, game } from '../testing/fakeServer';
import { logCacheOperations } from '../testing/clientLog';
import { endDisplayWorld, startDisplayWorld } from '../testing/displayWorld';
import { RoundClockContext, RoundClockProvider, useRoundClock } from './context';
import { DRAW_FETCH_RETRIES } from './drawCycle';
import { RoundClockDriver } from './driver';

const T0 = Date.parse('2025-03-01T12:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();
const flush = () => vi.advanceTimersByTimeAsync(0);

let host: FakeHost;
let server: FakeServer;
let client: QueryClient;
const disposers: Array<() => void> = [];

/** Calls `setup` inside a component under the page's cache and round clock, as main.tsx nests them. */
function mount<T>(setup: () => T): T {
  let value!: T;
  createRoot((dispose) => {
    disposers.push(dispose);
    const Probe = (): JSX.Element => {
      value = setup();
      return null;
    };
    return (
      <DisplayQueryContext.Provider value={client}>
        <RoundClockProvider>
          <Probe />
        </RoundClockProvider>
      </DisplayQueryContext.Provider>
    );
  });
  return value;
}

/** The page's readers of the clock and of the draw cycle's keys, as the components hold them. */
function mountPage() {
  return mount(() => ({
    lead: useRoundClock(),
    history: useRoundClock(),
    progress: useRoundClock(),
    clock: useContext(RoundClockContext)!,
    last: useLastGame(),
    games: useHistory(),
    club: useClub(),
    jackpot: useJackpot(),
  }));
}

beforeEach(() => {
  ({ host, server, client } = startDisplayWorld(T0));
});

afterEach(() => endDisplayWorld({ host, server, client }, disposers));

describe('round clock ticks', () => {
  it('counts on the corrected clock, every clock changing its text on the same second boundary', async () => {
    host.commands.set('get_time_offset', () => 2500);
    // 62.998 s to go on the reference clock at the start: 01:02 at once, 01:01 as the 62nd second ends.
    server.pending = game('g1', { endedAt: new Date(T0 - 2500 + 62_998).toISOString() });
    const page = mountPage();
    await flush();
    const texts = () => [page.lead.timer(), page.history.timer(), page.progress.timer()];
    expect(texts()).toEqual(['01:02', '01:02', '01:02']);
    await vi.advanceTimersByTimeAsync(999);
    expect(texts()).toEqual(['01:02', '01:02', '01:02']);
    await vi.advanceTimersByTimeAsync(1);
    expect(texts()).toEqual(['01:01', '01:01', '01:01']);
  });

  it('shows "00:00" as less than a second remains and runs the post-draw sequence 3 s after that tick, once', async () => {
    server.pending = game('g1', { endedAt: at(1400) });
    server.games = [game('g1', { balls: [5, 3] })];
    const page = mountPage();
    await flush();
    const before = server.count('games');
    await vi.advanceTimersByTimeAsync(402); // 0.998 s left
    expect(page.lead.timer()).toBe('00:00');
    await vi.advanceTimersByTimeAsync(2999);
    expect(server.count('games')).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    // The post-draw fetch, then the history's refetch after its invalidation.
    expect(server.count('games')).toBe(before + 2);
    await vi.advanceTimersByTimeAsync(17_000);
    expect(server.count('games')).toBe(before + 2);
  });

  it('keeps its text for a draw time already past and starts the sequence 3 s after picking it up', async () => {
    server.pending = game('g1', { endedAt: at(-30_000) });
    const page = mountPage();
    await flush();
    const log = logCacheOperations(client);
    expect(page.lead.timer()).toBe('00:00'); // the first tick, at the pick-up
    await vi.advanceTimersByTimeAsync(2999);
    expect(log).not.toContain('fetchQuery last_game');
    await vi.advanceTimersByTimeAsync(1);
    expect(log.filter((l) => l === 'fetchQuery last_game')).toHaveLength(1);
  });

  it('does not follow a pending game that keeps its id but moves its draw time', async () => {
    server.pending = game('g1', { endedAt: at(120_500) });
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.lead.timer()).toBe('01:59');
    server.pending = game('g1', { endedAt: at(300_500) });
    await client.refetchQueries({ queryKey: displayKeys.pendingGame() });
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.lead.timer()).toBe('01:58');
  });

  it('restarts every clock on a pending game with a new id', async () => {
    server.pending = game('g1', { endedAt: at(120_500) });
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    server.pending = game('g2', { endedAt: at(241_000) });
    await client.refetchQueries({ queryKey: displayKeys.pendingGame() });
    await vi.advanceTimersByTimeAsync(1000);
    expect([page.lead.timer(), page.history.timer(), page.progress.timer()]).toEqual(['03:59', '03:59', '03:59']);
  });

  it('hands its events over without subscribing the caller to the offset (a rerun would bring back a stale game)', async () => {
    const [offset, setOffset] = createSignal(0);
    const clock = new RoundClockDriver({ client, offset });
    let runs = 0;
    const stop = createRoot((dispose) => {
      createEffect(() => {
        runs++;
        clock.receivePending(game('g1', { endedAt: at(60_000) }));
      });
      return dispose;
    });
    await flush();
    setOffset(3000);
    await flush();
    expect(runs).toBe(1);
    stop();
    clock.dispose();
  });

  it('stops ticking and cancels its timers when it goes away', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000); // due: the 3 s draw timer is set
    disposers.splice(0).forEach((d) => d());
    const calls = server.calls.length;
    const offsets = host.calls.filter((c) => c.command === 'get_time_offset').length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(server.calls.length).toBe(calls);
    expect(host.calls.filter((c) => c.command === 'get_time_offset').length).toBe(offsets);
  });
});

describe('second boundaries', () => {
  type Step = [at: number, act: (set: (offset: number) => void) => void];
  const offsetTo =
    (o: number): Step[1] =>
    (set) =>
      set(o);
  const late =
    (ms: number): Step[1] =>
    () =>
      vi.setSystemTime(Date.now() + ms);

  /** Text changes of one clock, as [ms since the start, text], counting down from `left`. */
  async function changes(left: number, steps: Step[], until: number): Promise<Array<[number, string]>> {
    let offset = 0;
    const seen: Array<[number, string]> = [];
    const clock = new RoundClockDriver({ client, offset: () => offset });
    const stop = createRoot((dispose) => {
      createComputed(on(clock.timer, (text) => seen.push([Date.now() - T0, text]), { defer: true }));
      return dispose;
    });
    clock.receivePending(game('g', { endedAt: at(left) }));
    let t = 0;
    for (const [when, act] of steps) {
      await vi.advanceTimersByTimeAsync(when - t);
      t = when;
      act((o) => {
        const previous = offset;
        offset = o;
        clock.offsetChanged(previous);
      });
    }
    await vi.advanceTimersByTimeAsync(until - t);
    clock.dispose();
    stop();
    return seen;
  }

  it.each<[string, number, Step[], number, Array<[number, string]>]>([
    [
      '5.5 s to go: at once, then as each second ends',
      5500,
      [],
      8000,
      [
        [0, '00:05'],
        [502, '00:04'],
        [1502, '00:03'],
        [2502, '00:02'],
        [3502, '00:01'],
        [4502, '00:00'],
      ],
    ],
    [
      '100 minutes and 0.25 s',
      6_000_250,
      [],
      1500,
      [
        [0, '100:00'],
        [252, '99:59'],
        [1252, '99:58'],
      ],
    ],
    ['past the draw time: nothing to show', -2300, [], 3000, []],
    [
      'the offset jumps 3 s (local clock found ahead): at once, then on the new seconds',
      10_500,
      [[1700, offsetTo(3000)]],
      3600,
      [
        [0, '00:10'],
        [502, '00:09'],
        [1502, '00:08'],
        [1700, '00:11'],
        [2502, '00:10'],
        [3502, '00:09'],
      ],
    ],
    [
      'the offset moves 10 ms across a boundary: no second skipped',
      10_500,
      [[1495, offsetTo(-10)]],
      2600,
      [
        [0, '00:10'],
        [502, '00:09'],
        [1495, '00:08'],
        [2492, '00:07'],
      ],
    ],
    [
      'the offset moves 10 ms back just after a boundary: no second twice',
      10_500,
      [[505, offsetTo(10)]],
      2600,
      [
        [0, '00:10'],
        [502, '00:09'],
        [1512, '00:08'],
        [2512, '00:07'],
      ],
    ],
    [
      'a tick 2.3 s late (timers throttled): the right second, then back on the boundaries',
      10_500,
      [[700, late(2300)]],
      4600 - 2300,
      [
        [0, '00:10'],
        [502, '00:09'],
        [3802, '00:06'],
        [4502, '00:05'],
      ],
    ],
  ])('%s', async (_, left, steps, until, expected) => {
    expect(await changes(left, steps, until)).toEqual(expected);
  });
});

describe('draw cycle', () => {
  // 1.998 s to go at the start: the tick that shows "00:00" falls at 1 s.
  async function reachDraw(endsIn = 1998) {
    server.pending = game('g1', { endedAt: at(endsIn) });
    server.games = [game('g1', { balls: [70, 3, 41] }), game('g0', { balls: [9, 1] })];
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000); // the tick that shows "00:00"
    return page;
  }

  it('puts the drawn game with the flag, refetches the history, then 18 s later the pending game, club, jackpot and offset', async () => {
    const page = await reachDraw();
    const log = logCacheOperations(client);
    await vi.advanceTimersByTimeAsync(3000);
    // Readers hear of it once the sequence's continuation is over (a 0 ms timer, 1 ms under fake timers).
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(['fetchQuery last_game', 'setQueryData last_game', 'invalidateQueries games']);
    expect(page.last()).toMatchObject({ game: { id: 'g1', balls: [70, 3, 41] }, animation: true });
    expect(page.games().map((g) => g.id)).toEqual(['g0']);

    server.pending = game('g2', { endedAt: at(250_000) });
    log.length = 0;
    await vi.advanceTimersByTimeAsync(17_998); // 18 s after the sequence, less 1 ms

    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual([
      'refetchQueries game_pending',
      'invalidateQueries club',
      'invalidateQueries jackpot',
      'refetchQueries offset',
    ]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.lead.timer()).toBe('03:47'); // 250 s from the start, first tick at 23 s
  });

  it('waits for the pending game before refreshing club, jackpot and offset', async () => {
    await reachDraw();
    await vi.advanceTimersByTimeAsync(3000);
    server.pending = new Error('Error en la solicitud');
    const log = logCacheOperations(client);
    await vi.advanceTimersByTimeAsync(18_000);
    expect(log).toEqual(['refetchQueries game_pending']);
    // Three retries after 1 s, 2 s and 4 s, then the rest of the refresh.
    await vi.advanceTimersByTimeAsync(7_000);
    expect(log).toEqual([
      'refetchQueries game_pending',
      'invalidateQueries club',
      'invalidateQueries jackpot',
      'refetchQueries offset',
    ]);
  });

  it('tries a failing post-draw fetch again after 1 s, 2 s and 4 s, then refreshes the pending game and sets no flag, history or follow-up', async () => {
    const page = await reachDraw();
    const shown = page.last();
    server.games = new Error('Error desconocido');
    server.pending = game('g2', { endedAt: at(250_000) });
    const log = logCacheOperations(client);
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).toEqual(['fetchQuery last_game']);
    await vi.advanceTimersByTimeAsync(7000);
    expect(log).toEqual([...Array(4).fill('fetchQuery last_game'), 'refetchQueries game_pending']);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(log).toEqual([...Array(4).fill('fetchQuery last_game'), 'refetchQueries game_pending']);
    expect(page.last()).toBe(shown);
    expect(page.lead.timer()).toMatch(/^03:/);
  });

  it('asks again for a draw published late, and animates it once it is there', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g0', { balls: [9, 1], endedAt: at(-58_500) })]; // g1 not drawn yet
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    const shown = page.last();
    await vi.advanceTimersByTimeAsync(3000 + 1);
    expect(page.last()).toBe(shown);
    server.games = [
      game('g1', { balls: [70, 3, 41], endedAt: at(1500) }),
      game('g0', { balls: [9, 1], endedAt: at(-58_500) }),
    ];
    await vi.advanceTimersByTimeAsync(1000 + 1);
    expect(page.last()).toMatchObject({ game: { id: 'g1' }, animation: true });
  });

  it('never shows the newly drawn game without the flag', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g0', { balls: [1] })];
    const seen: LastGame[] = [];
    const page = mountPage();
    mount(() => {
      const last = useLastGame();
      // Every value the board would see, recorded as it is published.
      createComputed(() => seen.push(last()));
    });
    await flush();
    server.games = [game('g1', { balls: [7, 8] }), game('g0', { balls: [1] })];
    await vi.advanceTimersByTimeAsync(4100);
    expect(page.last().game.id).toBe('g1');
    const newOnes = seen.filter((e) => e.game.id === 'g1');
    expect(newOnes.length).toBeGreaterThan(0);
    expect(newOnes.every((e) => e.animation)).toBe(true);
  });

  it("the countdowns of the history and the progress bar fetch nothing: the draw fetch is the clock's own, and club and jackpot wait for the follow-up", async () => {
    server.pending = game('g1', { endedAt: at(1500) }); // never drawn: the draw fetch tries every time
    mount(() => [useRoundClock(), useRoundClock(), useRoundClock()]);
    await flush();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(server.calls.filter((c) => c !== 'pending')).toEqual(Array(1 + DRAW_FETCH_RETRIES).fill('games'));
  });

  it('gives up a post-draw fetch that hangs and goes on with the pending game', async () => {
    const page = await reachDraw();
    server.games = 'hang';
    server.pending = game('g2', { endedAt: at(400_000) });
    await vi.advanceTimersByTimeAsync(3000 + 30_000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.lead.timer()).toMatch(/^0[56]:/);
  });
});

describe('event orders around a draw', () => {
  async function atZero(games = [game('g0', { balls: [9, 1] })]) {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = games;
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000); // the tick that shows "00:00"
    return page;
  }

  it.each([
    ['1.5 s after "00:00"', 1500],
    ['while the drawn game is on the board, before the follow-up', 3000 + 8000],
  ])('a pending game with a new id picked up %s is counted to once the draw cycle ends', async (_, after) => {
    const page = await atZero([game('g1', { balls: [70, 3] }), game('g0', { balls: [9, 1] })]);
    server.pending = game('g2', { endedAt: at(90_000) });
    await vi.advanceTimersByTimeAsync(after);
    void client.refetchQueries({ queryKey: displayKeys.pendingGame(), exact: true });
    await vi.advanceTimersByTimeAsync(3000 + 18_000 + 1000 - after); // past the follow-up, which finds g2 again
    expect(page.clock.inspect()).toMatchObject({ state: 'counting', pendingId: 'g2', ticking: true });
    const shown = page.lead.timer();
    await vi.advanceTimersByTimeAsync(2000);
    expect(page.lead.timer()).not.toBe(shown);
    expect(page.lead.timer()).toBe(page.history.timer());
  });

  it('keeps a draw that a refetch finds after "00:00" off the board until its draw cycle animates it', async () => {
    const seen: LastGame[] = [];
    const page = await atZero();
    mount(() => {
      const last = useLastGame();
      createComputed(() => seen.push(last()));
    });
    server.games = [game('g1', { balls: [7, 8] }), game('g0', { balls: [9, 1] })];
    // The page's own refetches in the seconds before the post-draw sequence.
    await client.refetchQueries({ queryKey: displayKeys.lastGame(), exact: true });
    await client.refetchQueries({ queryKey: displayKeys.games(), exact: true });
    await flush();
    expect(page.last().game.id).toBe('g0');
    expect(page.games()).toEqual([]);
    await vi.advanceTimersByTimeAsync(3000 + 20);
    expect(page.last()).toMatchObject({ game: { id: 'g1' }, animation: true });
    expect(seen.filter((e) => e.game.id === 'g1').every((e) => e.animation)).toBe(true);
  });
});

describe('self-healing', () => {
  it('polls the pending game every 5 s while stalled, one request at a time, and counts again on a new id', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g1', { balls: [1] })];
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000 + 3000 + 18_000); // follow-up returns the same game
    const polls = server.count('pending');
    await vi.advanceTimersByTimeAsync(15_000);
    expect(server.count('pending') - polls).toBe(3);
    expect(server.inFlight).toBe(0);

    server.pending = game('g2', { endedAt: at(400_000) });
    await vi.advanceTimersByTimeAsync(5000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.lead.timer()).not.toBe('00:00');
    const after = server.count('pending');
    await vi.advanceTimersByTimeAsync(30_000);
    expect(server.count('pending')).toBe(after);
  });

  it('recovers from a server that was down at start, within one poll of its return', async () => {
    server.pending = new Error('Error desconocido');
    const page = mountPage();
    await vi.advanceTimersByTimeAsync(8_000); // first try and three retries, all failed
    expect(server.count('pending')).toBe(4);
    expect(page.lead.timer()).toBe('00:00');
    server.pending = game('g1', { endedAt: at(200_000) });
    await vi.advanceTimersByTimeAsync(5_000);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(page.lead.timer()).not.toBe('00:00');
  });

  it('drops a pending-game request that hangs while stalled and asks again', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g1', { balls: [1] })];
    mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000 + 3000 + 18_000);
    server.pending = 'hang';
    await vi.advanceTimersByTimeAsync(5_000);
    const hung = server.count('pending');
    await vi.advanceTimersByTimeAsync(30_000);
    expect(server.count('pending')).toBe(hung);
    server.pending = game('g2', { endedAt: at(400_000) });
    await vi.advanceTimersByTimeAsync(15_000);
    expect(server.count('pending')).toBeGreaterThan(hung);
    expect(client.getQueryData<{ id: string }>(displayKeys.pendingGame())?.id).toBe('g2');
  });

  it('a follow-up whose pending-game fetch hangs still refreshes the rest and ends stalled, then polls', async () => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g1', { balls: [1] })];
    const page = mountPage();
    await flush();
    await vi.advanceTimersByTimeAsync(1000 + 3000 + 1);
    server.pending = 'hang';
    const log = logCacheOperations(client);
    await vi.advanceTimersByTimeAsync(18_000 + 30_000);
    expect(log.slice(0, 4)).toEqual([
      'refetchQueries game_pending',
      'invalidateQueries club',
      'invalidateQueries jackpot',
      'refetchQueries offset',
    ]);
    server.pending = game('g2', { endedAt: at(400_000) });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(page.lead.timer()).not.toBe('00:00');
  });

  it('a clock with no reader of the pending game in the cache never polls', async () => {
    const c = new RoundClockDriver({ client, offset: () => 0 });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(server.calls).toEqual([]);
    c.dispose();
  });
});
