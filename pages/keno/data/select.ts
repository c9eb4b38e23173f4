// What the display makes of the game server's answers. An answer that cannot be read as
// the record a key holds fails the fetch ("Error en la solicitud"): the key keeps its last
// good data and is asked again, and nothing on screen goes back to an empty state.
import { ApiError } from '@shared/api/apiError';
import { REQUEST_FAILED_MESSAGE } from '@shared/api/messages';
import { DEFAULT_CLUB, DEFAULT_GAME, type Club, type Game, type Jackpot, type LastGame } from './models';

function unreadable(): never {
  throw new ApiError('failed', REQUEST_FAILED_MESSAGE);
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** A drawn game as the strip, board and history read it: an id and a list of balls. */
function drawnGameOf(answer: unknown): Game {
  if (!isObject(answer) || typeof answer.id !== 'string' || !Array.isArray(answer.balls)) unreadable();
  return answer as unknown as Game;
}

/** The games list; a body-less answer (an empty object) or a list of unreadable games fails. */
export function gamesOf(answer: unknown): Game[] {
  if (!Array.isArray(answer)) unreadable();
  return answer.map(drawnGameOf);
}

/**
 * The newest game of the list, shown in its final state. An empty list gives the default
 * game, unless a real game is already shown (`shown`): the server has not forgotten its
 * draws, and the board does not go blank for an answer that says so.
 */
export function lastGameOf(answer: unknown, shown?: LastGame): LastGame {
  const games = gamesOf(answer);
  if (games.length === 0 && shown && shown.game.id !== '') return shown;
  return { game: games.length > 0 ? games[0] : DEFAULT_GAME, animation: false };
}

/** The six games before the newest, each with its balls in ascending order. */
export function historyOf(answer: unknown): Game[] {
  return gamesOf(answer)
    .slice(1, 7)
    .map((g) => ({ ...g, balls: [...g.balls].sort((a, b) => a - b) }));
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
    !!g &&
    typeof g === 'object' &&
    typeof g.id === 'string' &&
    g.id !== '' &&
    !Number.isNaN(Date.parse(String(g.endedAt)));
  if (!usable) unreadable();
  return g as Game;
}

/**
 * The club record. One without a readable `jackpot` keeps the amount last shown (the
 * default's before any), so the meter never loses its figure to a partial answer.
 */
export function clubOf(answer: unknown, previous?: Club): Club {
  if (!isObject(answer) || typeof answer.id !== 'string') unreadable();
  const j = answer.jackpot;
  if (isObject(j) && typeof j.value === 'number' && typeof j.min === 'number') return answer as unknown as Club;
  return { ...(answer as unknown as Club), jackpot: (previous ?? DEFAULT_CLUB).jackpot };
}

/**
 * The jackpot record. Anything but an object, or an empty one (a body-less answer), fails:
 * the entry keeps its last record. A record without a ticket is no winner.
 */
export function jackpotOf(answer: unknown): Jackpot {
  if (!isObject(answer) || Object.keys(answer).length === 0) unreadable();
  return answer as unknown as Jackpot;
}
