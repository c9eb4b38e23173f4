import { QueryClient } from '@tanstack/solid-query';

/**
 * The console's query cache with the cache's own default policy: data is stale at once and
 * fetched again on focus, visibility and reconnection; a failed fetch is retried 3 times
 * after 1 s, 2 s and 4 s; an entry nobody reads is dropped after 5 minutes. Left at the
 * library's defaults on purpose, so that fetchQuery keeps its own no-retry default.
 */
export function createConsoleQueryClient(): QueryClient {
  return new QueryClient();
}
