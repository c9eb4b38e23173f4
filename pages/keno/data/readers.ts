// The display's readers of the cache, each with the default it shows until data arrives.
import type { Accessor } from 'solid-js';
import { createQueryData } from './createQueryData';
import {
  DEFAULT_CLUB,
  DEFAULT_HISTORY,
  DEFAULT_JACKPOT,
  DEFAULT_LAST_GAME,
  type Club,
  type Game,
  type Jackpot,
  type LastGame,
} from './models';
import { displayKeys } from './queryKeys';

export const useLastGame = (): Accessor<LastGame> =>
  createQueryData<LastGame>(displayKeys.lastGame(), DEFAULT_LAST_GAME);

export const useHistory = (): Accessor<readonly Game[]> =>
  createQueryData<readonly Game[]>(displayKeys.games(), DEFAULT_HISTORY);

export const useClub = (): Accessor<Club> => createQueryData<Club>(displayKeys.club(), DEFAULT_CLUB);

/** The jackpot record of the last game at this club; fetched only once both ids are known. */
export function useJackpot(): Accessor<Jackpot> {
  const club = useClub();
  const last = useLastGame();
  return createQueryData<Jackpot>(displayKeys.jackpot(), DEFAULT_JACKPOT, {
    enabled: () => Boolean(club().id) && Boolean(last().game.id),
  });
}
