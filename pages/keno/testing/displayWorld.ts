// The world a display's data tests run in: fake timers, a fake host for a display window, a
// scripted game server and the page's query cache over it. Start one before each test and end
// it after, with the roots the test mounted.
import { vi } from 'vitest';
import type { QueryClient } from '@tanstack/solid-query';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { createDisplayQueryClient } from '../data/queryClient';
import { FakeServer } from './fakeServer';

export interface DisplayWorld {
  host: FakeHost;
  server: FakeServer;
  client: QueryClient;
}

/** Starts a fresh world; `now` sets the fake clock's time. */
export function startDisplayWorld(now?: number): DisplayWorld {
  vi.useFakeTimers();
  if (now !== undefined) vi.setSystemTime(now);
  const host = installFakeHost('screen_1_VUZA4ZUV_01J');
  const server = new FakeServer();
  return { host, server, client: createDisplayQueryClient(server.services) };
}

/** Disposes the roots a test mounted, empties the cache and gives the real timers back. */
export function endDisplayWorld(world: DisplayWorld, disposers: Array<() => void>): void {
  disposers.splice(0).forEach((d) => d());
  world.client.clear();
  vi.useRealTimers();
}
