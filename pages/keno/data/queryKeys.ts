// The display's cache keys. Each names one entry whose fetch and refresh policy
// createDisplayQueryClient sets; every reader, clock and test asks for its key here.
import type { QueryKey } from '@tanstack/solid-query';

export const displayKeys = {
  /** The game being counted down to. */
  pendingGame: () => ['game_pending'] as const,
  /** The host's clock correction, in milliseconds. */
  offset: () => ['offset'] as const,
  /** The last drawn game the board shows. */
  lastGame: () => ['last_game'] as const,
  /** The drawn games the history shows. */
  games: () => ['games'] as const,
  club: () => ['club'] as const,
  /** Deliberately without the ids: a new game or club does not by itself refetch the record. */
  jackpot: () => ['jackpot'] as const,
} satisfies Record<string, () => QueryKey>;
