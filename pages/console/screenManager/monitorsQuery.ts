import type { Accessor } from 'solid-js';
import { useQuery, type QueryKey } from '@tanstack/solid-query';
import { availableMonitors, type Monitor } from '@shared/host';

/** The console's cache keys; the monitor list is its only entry. */
export const consoleKeys = {
  monitors: () => ['monitors'] as const,
} satisfies Record<string, () => QueryKey>;

/**
 * The host's monitor list from the console's query cache, under the cache's default
 * policy (fetched again whenever shown anew or when the console becomes visible; failed
 * fetches retried). Empty until a list has arrived.
 */
export function useMonitors(): Accessor<Monitor[]> {
  const query = useQuery(() => ({
    queryKey: consoleKeys.monitors(),
    queryFn: () => availableMonitors(),
  }));
  // Read the data only once there is some, so that a pending list never suspends the page.
  return () => (query.isPending ? [] : (query.data ?? []));
}
