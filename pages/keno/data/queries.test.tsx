import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSignal } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import type { FakeHost } from '@shared/testing/fakeHost';
import { FakeServer, club, game, jackpot } from '../testing/fakeServer';
import { mountWith } from '../testing/mount';
import { endDisplayWorld, startDisplayWorld } from '../testing/displayWorld';
import { createQueryData } from './createQueryData';
import { DEFAULT_CLUB, DEFAULT_GAME, DEFAULT_JACKPOT, DEFAULT_LAST_GAME } from './models';
import { displayKeys } from './queryKeys';
import { useClub, useHistory, useJackpot, useLastGame } from './readers';
import { historyOf, lastGameOf } from './select';

// Lets fetches finish and readers hear of them (timers set inside a timer run 1 ms later).
const flush = () => vi.advanceTimersByTimeAsync(20);

let host: FakeHost;
let server: FakeServer;
let client: QueryClient;
const disposers: Array<() => void> = [];
function mount<T>(setup: () => T): T {
  const { value, dispose } = mountWith(client, setup);
  disposers.push(dispose);
  return value;
}

beforeEach(() => {
  ({ host, server, client } = startDisplayWorld());
});
afterEach(() => endDisplayWorld({ host, server, client }, disposers));

describe('games list selections', () => {
  const seven = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'].map((id, i) => game(id, { balls: [73, 5, 40 + i] }));

  it.each([
    ['an empty list', [], DEFAULT_GAME, []],
    ['one game', [seven[0]], seven[0], []],
    ['eight games', seven, seven[0], ['b', 'c', 'd', 'e', 'f', 'g']],
  ])('%s', (_, list, last, history) => {
    expect(lastGameOf(list)).toEqual({ game: last, animation: false });
    expect(historyOf(list).map((g) => g.id)).toEqual(history);
  });

  it('sorts the history balls numerically and leaves the last game in the server order', () => {
    const list = [game('a', { balls: [73, 5, 40] }), game('b', { balls: [73, 5, 40, 9] })];
    expect(historyOf(list)[0].balls).toEqual([5, 9, 40, 73]);
    expect(lastGameOf(list).game.balls).toEqual([73, 5, 40]);
    expect(list[1].balls).toEqual([73, 5, 40, 9]);
  });

  it.each([
    ['a body-less answer (an empty object)', {}],
    ['null', null],
    ['a list with a game without balls', [{ id: 'a' }]],
    ['a list with something that is no game', ['a']],
  ])('%s fails both fetches, so the last good data stays', (_, answer) => {
    expect(() => lastGameOf(answer)).toThrow('Error en la solicitud');
    expect(() => historyOf(answer)).toThrow('Error en la solicitud');
  });

  it('an empty list keeps a game already shown, and gives the default game before any', () => {
    const shown = { game: game('a', { balls: [1] }), animation: false };
    expect(lastGameOf([], shown)).toBe(shown);
    expect(lastGameOf([], DEFAULT_LAST_GAME)).toEqual(DEFAULT_LAST_GAME);
  });
});

describe('readers', () => {
  it('show their defaults before data arrives, then the data', async () => {
    server.games = [game('a', { balls: [3, 1] }), game('b', { balls: [9, 2] })];
    const r = mount(() => ({ last: useLastGame(), history: useHistory(), club: useClub(), jackpot: useJackpot() }));
    expect([r.last(), r.history(), r.club(), r.jackpot()]).toEqual([
      DEFAULT_LAST_GAME,
      [],
      DEFAULT_CLUB,
      DEFAULT_JACKPOT,
    ]);
    await flush();
    await flush();
    expect(r.last()).toEqual({ game: server.games[0], animation: false });
    expect(r.history()).toEqual([{ ...server.games[1], balls: [2, 9] }]);
    expect(r.club().id).toBe('club-1');
  });

  it('keep the same objects when a refetch returns equal data', async () => {
    server.games = [game('a', { balls: [3, 1] }), game('b', { balls: [9, 2] })];
    const r = mount(() => ({ last: useLastGame(), history: useHistory(), club: useClub(), jackpot: useJackpot() }));
    await flush();
    await flush();
    const before = [r.last(), r.history(), r.club(), r.jackpot()];
    await client.refetchQueries();
    await flush();
    expect(server.count('games')).toBeGreaterThanOrEqual(4);
    const after = [r.last(), r.history(), r.club(), r.jackpot()];
    after.forEach((v, i) => expect(v).toBe(before[i]));
  });

  it('keep the unchanged parts of a new result as the old objects', async () => {
    server.games = [game('a', { balls: [3, 1] })];
    const last = mount(() => useLastGame());
    await flush();
    const shown = last();
    client.setQueryData(displayKeys.lastGame(), { game: structuredClone(shown.game), animation: true });
    await flush();
    expect(last()).not.toBe(shown);
    expect(last().game).toBe(shown.game);
  });

  it('re-evaluate whether the entry may fetch', async () => {
    const [on, setOn] = createSignal(false);
    mount(() => createQueryData(displayKeys.club(), DEFAULT_CLUB, { enabled: on }));
    await flush();
    expect(server.count('club')).toBe(0);
    setOn(true);
    await flush();
    expect(server.count('club')).toBe(1);
  });
});

describe('club record', () => {
  it.each([
    ['no jackpot', { jackpot: undefined }],
    ['a jackpot that is no object', { jackpot: 'x' }],
    ['a jackpot without its amount', { jackpot: { min: 50000 } }],
  ])('with %s keeps the amount last shown', async (_, over) => {
    server.club = club({ jackpot: { min: 50000, max: 250000, value: 4321 } });
    const shown = mount(() => useClub());
    await flush();
    server.club = { ...club({ name: 'Renamed' }), ...over } as never;
    await client.refetchQueries({ queryKey: displayKeys.club() });
    await flush();
    expect(shown()).toMatchObject({ name: 'Renamed', jackpot: { value: 4321 } });
  });

  it('with no jackpot before any gives the default amount', async () => {
    server.club = { ...club(), jackpot: undefined } as never;
    const shown = mount(() => useClub());
    await flush();
    expect(shown().jackpot).toEqual(DEFAULT_CLUB.jackpot);
  });
});

describe('jackpot lookup', () => {
  it.each([
    ['club without id', club({ id: '' }), [game('g1')]],
    ['no last game', club(), []],
  ])('makes no request with an empty id (%s)', async (_, c, games) => {
    server.club = c;
    server.games = games;
    const jp = mount(() => useJackpot());
    await flush();
    await flush();
    await client.invalidateQueries({ queryKey: displayKeys.jackpot() });
    await flush();
    expect(server.count('jackpot')).toBe(0);
    expect(jp()).toBe(DEFAULT_JACKPOT);
  });

  it('keeps the last record when an answer comes back without a body', async () => {
    server.games = [game('g1')];
    server.jackpot = jackpot({ ticketId: 't' });
    const jp = mount(() => useJackpot());
    await flush();
    await flush();
    const shown = jp();
    server.jackpot = {} as never;
    void client.refetchQueries({ queryKey: displayKeys.jackpot() });
    await vi.advanceTimersByTimeAsync(8000); // the fetch and its three retries
    expect(server.count('jackpot')).toBe(5);
    expect(jp()).toBe(shown);
  });

  it('asks for the last game at this club once both ids are known, and reads the ids when it fetches', async () => {
    server.games = [game('g1')];
    server.jackpot = jackpot({ ticketId: 't' });
    const jp = mount(() => useJackpot());
    await flush();
    await flush();
    expect(server.calls.filter((c) => c.startsWith('jackpot'))).toEqual(['jackpot:g1/club-1']);
    expect(jp().ticketId).toBe('t');

    // A new last game does not by itself fetch the record; the next invalidation uses its id.
    client.setQueryData(displayKeys.lastGame(), { game: game('g2'), animation: true });
    await flush();
    expect(server.count('jackpot')).toBe(1);
    await client.invalidateQueries({ queryKey: displayKeys.jackpot() });
    expect(server.calls.filter((c) => c.startsWith('jackpot'))).toEqual(['jackpot:g1/club-1', 'jackpot:g2/club-1']);
  });
});

describe('query policy', () => {
  it('retries a failed pending-game fetch three times after 1 s, 2 s and 4 s, then keeps no data', async () => {
    server.pending = new Error('Error en la solicitud');
    const pending = mount(() => createQueryData(displayKeys.pendingGame(), null));
    await flush();
    const times: number[] = [];
    for (const step of [979, 1, 1999, 1, 3999, 1, 10_000]) {
      await vi.advanceTimersByTimeAsync(step);
      times.push(server.count('pending'));
    }
    expect(times).toEqual([1, 2, 2, 3, 3, 4, 4]);
    expect(pending()).toBeNull();
  });

  it('keeps the pending game fresh for 60 s for later readers', async () => {
    mount(() => createQueryData(displayKeys.pendingGame(), null));
    await flush();
    await vi.advanceTimersByTimeAsync(59_000);
    mount(() => createQueryData(displayKeys.pendingGame(), null));
    await flush();
    expect(server.count('pending')).toBe(1);
    await vi.advanceTimersByTimeAsync(2_000);
    mount(() => createQueryData(displayKeys.pendingGame(), null));
    await flush();
    expect(server.count('pending')).toBe(2);
  });

  it('asks the host for the offset every 5 s, also while the page is hidden, sharing requests between readers', async () => {
    let n = 0;
    host.commands.set('get_time_offset', () => ++n * 100);
    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const offsets = mount(() => [
      createQueryData(displayKeys.offset(), 0),
      createQueryData(displayKeys.offset(), 0),
      createQueryData(displayKeys.offset(), 0),
    ]);
    await flush();
    expect(offsets[0]()).toBe(100);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(offsets.map((o) => o())).toEqual([300, 300, 300]);
    expect(n).toBe(3);
    hidden.mockRestore();
  });
});
