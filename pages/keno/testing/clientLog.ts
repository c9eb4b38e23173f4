// Records the cache operations of the draw cycle, in order, as "<operation> <key>"; calls
// that the cache makes to itself inside an operation are left out.
import { vi } from 'vitest';
import type { QueryClient } from '@tanstack/solid-query';

export function logCacheOperations(client: QueryClient): string[] {
  const log: string[] = [];
  let depth = 0;
  const methods = ['fetchQuery', 'setQueryData', 'invalidateQueries', 'refetchQueries', 'cancelQueries'] as const;
  for (const m of methods) {
    const original = (client[m] as (...a: unknown[]) => unknown).bind(client);
    const spy = vi.spyOn(client as unknown as Record<string, (...a: unknown[]) => unknown>, m);
    spy.mockImplementation((...args: unknown[]) => {
      const first = args[0] as { queryKey?: readonly unknown[] } | readonly unknown[];
      const key = Array.isArray(first) ? first[0] : (first as { queryKey?: readonly unknown[] }).queryKey?.[0];
      if (depth === 0) log.push(`${m} ${String(key)}`);
      depth++;
      try {
        return original(...args);
      } finally {
        depth--;
      }
    });
  }
  return log;
}
