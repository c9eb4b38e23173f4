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

/**
 * The pending game as the round clock needs it: an id and a readable draw time. Any other
 * answer (an empty object from a body-less reply, say) fails the fetch instead, so the key
 * keeps its last good game and is asked again; taken as data it would leave the clock
 * counting to nothing, with no draw ever due to refresh it.
 */
export function pendingGameOf(answer: unknown): Game {
  const g = answer as Partial<Game> | null;
  const usable =
    !!g && typeof g === 'object' && typeof g.id === 'string' && g.id !== '' && !Number.isNaN(Date.parse(String(g.endedAt)));
  if (!usable) throw new Error('Error en la solicitud');
  return g as Game;
}
