import { createContext, useContext } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';

export const DisplayQueryContext = createContext<QueryClient>();

/** The page's query cache, provided once at the root of the display. */
export function useDisplayQueryClient(): QueryClient {
  const client = useContext(DisplayQueryContext);
  if (!client) throw new Error('display query cache missing');
  return client;
}
