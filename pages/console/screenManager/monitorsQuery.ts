import { onCleanup, type Accessor } from 'solid-js';
import { useQuery, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/solid-query';
import { availableMonitors, listen, type Monitor } from '@shared/host';
import { EVENTS } from '@shared/facts';

/** The console's cache keys; the monitor list is its only entry. */
export const consoleKeys = {
  monitors: () => ['monitors'] as const,
} satisfies Record<string, () => QueryKey>;

/** Broadcast by the host (payload null) whenever the monitor set or a monitor's geometry changes. */
export const MONITORS_CHANGED_EVENT = EVENTS.monitorsChanged;

/**
 * The host's monitor list from the console's query cache, under the cache's default
 * policy (fetched again whenever shown anew or when the console becomes visible; failed
 * fetches retried), and fetched again at once whenever the host reports that the monitors
 * changed, for as long as the caller lives. Empty until a list has arrived.
 */
export function useMonitors(): Accessor<Monitor[]> {
  const query = useQuery(() => ({
    queryKey: consoleKeys.monitors(),
    queryFn: () => availableMonitors(),
  }));
  followMonitorChanges(useQueryClient());
  // Read the data only once there is some, so that a pending list never suspends the page.
  return () => (query.isPending ? [] : (query.data ?? []));
}

/**
 * Listens for the host's monitors-changed event from any window until the calling owner is
 * disposed, and refetches the monitor list for it. A fetch started before an event may have
 * read the old monitors, so the first event replaces such a fetch with a new one; events
 * that arrive while that fetch runs ask for just one more after it, so a burst of events
 * costs at most two fetches and the last one starts after the last event.
 */
function followMonitorChanges(client: QueryClient): void {
  let disposed = false;
  let fetching = false;
  let again = false;

  const refresh = () => {
    if (disposed) return;
    if (fetching) {
      again = true;
      return;
    }
    fetching = true;
    const done = () => {
      fetching = false;
      if (again) {
        again = false;
        refresh();
      }
    };
    // The refetch cancels (and replaces) a fetch already running; failures are left to the
    // query's own retries.
    client.invalidateQueries({ queryKey: consoleKeys.monitors() }).then(done, done);
  };

  const subscribed = listen(MONITORS_CHANGED_EVENT, refresh);
  subscribed.catch(() => undefined);
  onCleanup(() => {
    disposed = true;
    // The subscription may still be on its way; it is dropped as soon as it is in place.
    subscribed.then((unlisten) => unlisten()).catch(() => undefined);
  });
}
