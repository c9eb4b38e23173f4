import { QueryClient } from '@tanstack/solid-query';

/**
 * The console's query cache with the cache's default policy, spelled out: stale at once,
 * refetched on focus, visibility and reconnection, 3 retries after 1 s, 2 s and 4 s,
 * unused entries dropped after 5 minutes.
 */
export function createConsoleQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 0,
        gcTime: 5 * 60 * 1000,
        retry: 3,
        retryDelay: (attempt) => Math.min(1000 * 2 ** attempt, 30_000),
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
      },
    },
  });
}
