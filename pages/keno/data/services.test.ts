import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost, type FakeHttpRequest } from '@shared/testing/fakeHost';
import { API_BASE_URL } from '@shared/config';
import { getClub, getGameById, getGamePending, getGames, getJackpot } from './services';

let host: FakeHost;
let seen: FakeHttpRequest[];

beforeEach(() => {
  host = installFakeHost('screen_1_VUZA4ZUV_01J');
  host.store('settings.bin').set('access_token', 'T0K');
  seen = [];
  host.http = (req) => {
    seen.push(req);
    return { status: 200, headers: { 'content-type': 'application/json' }, body: '{"ok":true}' };
  };
});

describe('display services', () => {
  it.each([
    ['getGamePending', () => getGamePending(), '/games/get_game_pending'],
    ['getGames', () => getGames(), '/games'],
    ['getGameById', () => getGameById('g-7'), '/games/get_game_by_id/g-7'],
    ['getClub', () => getClub(), '/club/find-club-by-cashier'],
    [
      'getJackpot (club id first, game id first in the path)',
      () => getJackpot('club-9', 'game-3'),
      '/api/jackpot/game-3/club-9',
    ],
  ])('%s sends an authorised GET to its path', async (_, call, path) => {
    await expect(call()).resolves.toEqual({ ok: true });
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ method: 'GET', url: API_BASE_URL + path });
    expect(seen[0].headers.authorization).toBe('Bearer T0K');
  });
});
