// A scripted game server behind the display's services, for tests. Every answer is a fresh
// copy, so any identity the display keeps comes from its own cache.
import { vi } from 'vitest';
import type { Club, Game, Jackpot } from '../data/models';
import type { DisplayServices } from '../data/services';

export function game(id: string, over: Partial<Game> = {}): Game {
  return {
    id,
    name: 'VUZA4ZUV',
    status: 'PENDING',
    balls: [],
    round: `R-${id}`,
    startedAt: '',
    endedAt: '2099-01-01T00:00:00.000Z',
    ...over,
  };
}

export function club(over: Partial<Club> = {}): Club {
  return {
    id: 'club-1',
    name: 'Club',
    demography: { name: '', address: '', timeZone: '' },
    configuration: {
      valueInitial: 500,
      resetAlways: false,
      divide: false,
      min: 500,
      max: 200000,
      money: 'COP',
      values: [],
    },
    jackpot: { min: 50000, max: 250000, value: 1234 },
    money: 'COP',
    ...over,
  };
}

export function jackpot(over: Partial<Jackpot> = {}): Jackpot {
  return { id: 'j', gameId: '', game: '', clubId: '', amount: 0, cupon: '', ticketId: '', createdAt: '', ...over };
}

type Answer<T> = T | Error | 'hang';

export class FakeServer {
  pending: Answer<Game> = game('g1');
  games: Answer<Game[]> = [];
  club: Answer<Club> = club();
  jackpot: Answer<Jackpot> = jackpot();
  /** Every call in order: "pending", "games", "club", "jackpot:<gameId>/<clubId>". */
  calls: string[] = [];
  /** Requests started and not yet answered. */
  inFlight = 0;

  private answer<T>(name: string, a: Answer<T>): Promise<T> {
    this.calls.push(name);
    if (a === 'hang') return new Promise<T>(() => undefined);
    this.inFlight++;
    return Promise.resolve().then(() => {
      this.inFlight--;
      if (a instanceof Error) throw a;
      return structuredClone(a);
    });
  }

  readonly services: DisplayServices = {
    getGamePending: vi.fn(() => this.answer('pending', this.pending)),
    getGames: vi.fn(() => this.answer('games', this.games)),
    getClub: vi.fn(() => this.answer('club', this.club)),
    getJackpot: vi.fn((clubId: string, gameId: string) => this.answer(`jackpot:${gameId}/${clubId}`, this.jackpot)),
  };

  count(name: string): number {
    return this.calls.filter((c) => c === name || c.startsWith(`${name}:`)).length;
  }
}
