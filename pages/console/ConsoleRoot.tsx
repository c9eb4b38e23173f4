import type { QueryClient } from '@tanstack/solid-query';
import { QueryClientProvider } from '@tanstack/solid-query';
import { Router } from '@solidjs/router';
import { ConsoleApp } from './ConsoleApp';
import { consoleRoutes } from './routes';
import { SessionContext, type SessionStore } from './session';
import { WindowRegistryContext, type WindowRegistry } from './windowRegistry';

export interface ConsoleRootProps {
  queryClient: QueryClient;
  session: SessionStore;
  registry: WindowRegistry;
}

/** Providers around the history-based router whose root is the console frame. */
export function ConsoleRoot(props: ConsoleRootProps) {
  return (
    <QueryClientProvider client={props.queryClient}>
      {/* eslint-disable-next-line solid/reactivity -- made once at start-up, the same for the console's life */}
      <SessionContext.Provider value={props.session}>
        {/* eslint-disable-next-line solid/reactivity -- made once at start-up, the same for the console's life */}
        <WindowRegistryContext.Provider value={props.registry}>
          <Router root={ConsoleApp}>{consoleRoutes}</Router>
        </WindowRegistryContext.Provider>
      </SessionContext.Provider>
    </QueryClientProvider>
  );
}
