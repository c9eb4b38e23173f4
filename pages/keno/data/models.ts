// Records of the game server as the display reads them, with the defaults shown before
// (or instead of) real data.

export interface Game {
  id: string;
  name: string;
  status: string;
  balls: number[];
  round: string;
  startedAt: string;
  endedAt: string;
}

export interface ClubConfiguration {
  valueInitial: number;
  resetAlways: boolean;
  divide: boolean;
  min: number;
  max: number;
  money: string;
  values: number[];
}

export interface Club {
  id: string;
  name: string;
  demography: { name: string; address: string; timeZone: string };
  configuration: ClubConfiguration;
  jackpot: { min: number; max: number; value: number };
  money: string;
}

export interface Jackpot {
  id: string;
  gameId: string;
  game: string;
  clubId: string;
  amount: number;
  cupon: string;
  ticketId: string;
  createdAt: string;
}

/** The game on the board: the last drawn game and whether its arrival is to be animated. */
export interface LastGame {
  game: Game;
  animation: boolean;
}

export const DEFAULT_GAME: Game = Object.freeze({
  id: '',
  name: '',
  status: 'PENDING',
  balls: Object.freeze([]) as unknown as number[],
  round: '',
  startedAt: '',
  endedAt: '',
});

export const DEFAULT_CLUB: Club = Object.freeze({
  id: '',
  name: '',
  demography: { name: '', address: '', timeZone: '' },
  configuration: {
    valueInitial: 500,
    resetAlways: false,
    divide: false,
    min: 500,
    max: 200000,
    money: 'COP',
    values: [500, 1000, 2000, 5000, 10000, 100000],
  },
  jackpot: { min: 50000, max: 250000, value: 0 },
  money: 'COP',
});

/** Taken once, when the page loads. */
const pageLoadedAt = new Date().toISOString();

export const DEFAULT_JACKPOT: Jackpot = Object.freeze({
  id: '',
  gameId: '',
  game: '',
  clubId: '',
  amount: 0,
  cupon: '',
  ticketId: '',
  createdAt: pageLoadedAt,
});

export const DEFAULT_LAST_GAME: LastGame = Object.freeze({ game: DEFAULT_GAME, animation: false });

export const DEFAULT_HISTORY: readonly Game[] = Object.freeze([]);
