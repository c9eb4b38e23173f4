import { DEFAULT_GAME, type Game, type LastGame } from './models';

/** The newest game of the list, shown in its final state; the default game when the list is empty. */
export function lastGameOf(games: Game[]): LastGame {
  return { game: Array.isArray(games) && games.length > 0 ? games[0] : DEFAULT_GAME, animation: false };
}

/** The six games before the newest, each with its balls in ascending order. */
export function historyOf(games: Game[]): Game[] {
  if (!Array.isArray(games)) throw new Error('Error en la solicitud');
  return games.slice(1, 7).map((g) => ({ ...g, balls: [...g.balls].sort((a, b) => a - b) }));
}
