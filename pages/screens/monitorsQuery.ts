import type { Accessor } from 'solid-js';
import { useQuery } from '@tanstack/solid-query';
import { availableMonitors, type Monitor } from '@shared/host';

export const MONITORS_QUERY_KEY = ['monitors'] as const;

/**
 * The host's monitor list from the console's query cache, under the cache's default
 * policy (fetched again whenever shown anew or when the console becomes visible; failed
 * fetches retried). Empty until a list has arrived.
 */
export function useMonitors(): Accessor<Monitor[]> {
  const query = useQuery(() => ({
    queryKey: MONITORS_QUERY_KEY,
    queryFn: () => availableMonitors(),
  }));
  // Read the data only once there is some, so that a pending list never suspends the page.
  return () => (query.isPending ? [] : (query.data ?? []));
}
