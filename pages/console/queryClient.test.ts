import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryObserver } from '@tanstack/solid-query';
import { createConsoleQueryClient } from './queryClient';
import { consoleKeys } from './screenManager/monitorsQuery';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('console query cache policy', () => {
  it('retries a failed fetch 3 times after 1 s, 2 s and 4 s', async () => {
    const client = createConsoleQueryClient();
    const attempts: number[] = [];
    const start = Date.now();
    const observer = new QueryObserver(client, {
      queryKey: consoleKeys.monitors(),
      queryFn: () => {
        attempts.push(Date.now() - start);
        return Promise.reject(new Error('x'));
      },
    });
    const un = observer.subscribe(() => undefined);
    await vi.advanceTimersByTimeAsync(20_000);
    un();
    expect(attempts).toEqual([0, 1000, 3000, 7000]);
    expect(observer.getCurrentResult().status).toBe('error');
  });

  it('treats data as stale at once and drops unread entries after 5 minutes', async () => {
    const client = createConsoleQueryClient();
    const observer = new QueryObserver(client, { queryKey: ['k'], queryFn: () => Promise.resolve(1) });
    const un = observer.subscribe(() => undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(observer.getCurrentResult().isStale).toBe(true);
    un();
    await vi.advanceTimersByTimeAsync(5 * 60 * 1000 - 1);
    expect(client.getQueryCache().find({ queryKey: ['k'] })).toBeDefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryCache().find({ queryKey: ['k'] })).toBeUndefined();
  });
});
