// Runs display primitives under a root with the page's query cache, for tests.
import { createRoot, type JSX } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import { DisplayQueryContext } from '../data/context';

/** Calls `setup` inside a component under the cache's provider; returns its result and a dispose. */
export function mountWith<T>(client: QueryClient, setup: () => T): { value: T; dispose: () => void } {
  let value!: T;
  let dispose!: () => void;
  createRoot((d) => {
    dispose = d;
    const Probe = (): JSX.Element => {
      value = setup();
      return null;
    };
    return (
      <DisplayQueryContext.Provider value={client}>
        <Probe />
      </DisplayQueryContext.Provider>
    );
  });
  return { value, dispose };
}
