// The display's query cache: one per page, with the fetch and refresh policy of every key.
import { QueryClient } from '@tanstack/solid-query';
import { invoke } from '@shared/host';
import { DrawGate } from './drawGate';
import { DEFAULT_JACKPOT, type Club, type Jackpot, type LastGame } from './models';
import { displayKeys } from './queryKeys';
import { displayServices, type DisplayServices } from './services';
import { clubOf, gamesOf, historyOf, jackpotOf, lastGameOf, pendingGameOf } from './select';

/** Wait before retry n (from 0): 1 s, 2 s, 4 s, … at most 30 s. */
export const retryDelay = (n: number): number => Math.min(1000 * 2 ** n, 30000);

export const PENDING_STALE_MS = 60_000;
export const OFFSET_REFRESH_MS = 5_000;

/** Ids the jackpot lookup needs, read from the cache at the moment of the fetch. */
export function jackpotIds(client: QueryClient): { clubId: string; gameId: string } {
  return {
    clubId: client.getQueryData<Club>(displayKeys.club())?.id ?? '',
    gameId: client.getQueryData<LastGame>(displayKeys.lastGame())?.game?.id ?? '',
  };
}

const gates = new WeakMap<QueryClient, DrawGate>();

/** The draw gate of a display's cache (see DrawGate); the page's clock (RoundClockDriver) holds it. */
export function drawGateOf(client: QueryClient): DrawGate {
  let gate = gates.get(client);
  if (!gate) gates.set(client, (gate = new DrawGate()));
  return gate;
}

export function createDisplayQueryClient(services: DisplayServices = displayServices): QueryClient {
  const client = new QueryClient({
    defaultOptions: {
      queries: {
        // The cache's own policy: stale at once, refetched on mount, on the page becoming
        // visible and on reconnecting; three retries after 1 s, 2 s and 4 s.
        staleTime: 0,
        retry: 3,
        retryDelay,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        // Structural sharing stays at the cache's default: equal results keep the objects
        // already held, so readers can compare by identity.
      },
    },
  });

  client.setQueryDefaults(displayKeys.pendingGame(), {
    queryFn: async ({ signal }) => pendingGameOf(await services.getGamePending({ signal })),
    staleTime: PENDING_STALE_MS,
  });
  client.setQueryDefaults(displayKeys.offset(), {
    queryFn: () => invoke<number>('get_time_offset'),
    refetchInterval: OFFSET_REFRESH_MS,
    refetchIntervalInBackground: true,
  });
  const gate = drawGateOf(client);
  /** The games list without the games the draw cycle has yet to show. */
  const visibleGames = async (signal: AbortSignal) => {
    const answer = gamesOf(await services.getGames({ signal }));
    const shown = client.getQueryData<LastGame>(displayKeys.lastGame());
    return { games: gate.visible(answer, shown?.game.id ?? ''), shown };
  };
  client.setQueryDefaults(displayKeys.lastGame(), {
    queryFn: async ({ signal }) => {
      const { games, shown } = await visibleGames(signal);
      return lastGameOf(games, shown);
    },
  });
  client.setQueryDefaults(displayKeys.games(), {
    queryFn: async ({ signal }) => historyOf((await visibleGames(signal)).games),
  });
  client.setQueryDefaults(displayKeys.club(), {
    queryFn: async ({ signal }) =>
      clubOf(await services.getClub({ signal }), client.getQueryData<Club>(displayKeys.club())),
  });
  client.setQueryDefaults(displayKeys.jackpot(), {
    queryFn: ({ signal }): Promise<Jackpot> => {
      const { clubId, gameId } = jackpotIds(client);
      // Readers only enable the key with both ids; this covers a fetch started any other way.
      if (!clubId || !gameId)
        return Promise.resolve(client.getQueryData<Jackpot>(displayKeys.jackpot()) ?? DEFAULT_JACKPOT);
      return services.getJackpot(clubId, gameId, { signal }).then(jackpotOf);
    },
  });
  return client;
}
