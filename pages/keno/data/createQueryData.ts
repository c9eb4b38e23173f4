// A reader of one cache entry: its data as a signal, or the reader's default.
import { createComputed, createSignal, onCleanup, type Accessor } from 'solid-js';
import { notifyManager, QueryObserver, type QueryKey } from '@tanstack/solid-query';
import { useDisplayQueryClient } from './context';

export interface ReaderOptions {
  /** Whether the entry may fetch; re-evaluated whenever the signals it reads change. */
  enabled?: Accessor<boolean>;
}

/**
 * Subscribes to `key` for the life of the owner. Changes reach the signal through the
 * cache's notification scheduler, i.e. after the current continuation has finished, and
 * the signal then takes the entry's data as it is at that moment: a fetch followed at once
 * by a put is seen once, as the put. Equal data keeps its identity (structural sharing), so
 * the signal only changes on real changes.
 */
export function createQueryData<T>(key: QueryKey, fallback: T, options: ReaderOptions = {}): Accessor<T> {
  const client = useDisplayQueryClient();
  const enabled = options.enabled;
  const observer = new QueryObserver<T, Error, T, T, QueryKey>(client, {
    queryKey: key,
    enabled: enabled ? enabled() : true,
  });
  const [data, setData] = createSignal<T | undefined>(observer.getCurrentResult().data);
  const publish = notifyManager.batchCalls(() => {
    const next = observer.getCurrentResult().data;
    setData(() => next);
  });
  const unsubscribe = observer.subscribe(() => publish());
  if (enabled) {
    createComputed((first: boolean) => {
      const on = enabled();
      if (!first) observer.setOptions({ queryKey: key, enabled: on });
      return false;
    }, true);
  }
  onCleanup(unsubscribe);
  const current = () => {
    const d = data();
    return d === undefined ? fallback : d;
  };
  return current;
}
