import type { QueryClient } from '@tanstack/solid-query';
import { QueryClientProvider } from '@tanstack/solid-query';
import { Router } from '@solidjs/router';
import { ConsoleApp } from './ConsoleApp';
import { consoleRoutes } from './routes';
import { DisplayRestoreContext, type DisplayRestore } from './screenManager/displayRestore';
import { SessionContext, type SessionStore } from './stores/session';
import { WindowRegistryContext, type WindowRegistry } from './stores/windowRegistry';

export interface ConsoleRootProps {
  queryClient: QueryClient;
  session: SessionStore;
  registry: WindowRegistry;
  /** The restore of the displays of the last run, when the console has one. */
  restore?: DisplayRestore;
}

/** Providers around the history-based router whose root is the console frame. */
export function ConsoleRoot(props: ConsoleRootProps) {
  return (
    <QueryClientProvider client={props.queryClient}>
      {/* eslint-disable-next-line solid/reactivity -- made once at start-up, the same for the console's life */}
      <SessionContext.Provider value={props.session}>
        {/* eslint-disable-next-line solid/reactivity -- made once at start-up, the same for the console's life */}
        <WindowRegistryContext.Provider value={props.registry}>
          {/* eslint-disable-next-line solid/reactivity -- made once at start-up, the same for the console's life */}
          <DisplayRestoreContext.Provider value={props.restore}>
            <Router root={ConsoleApp}>{consoleRoutes}</Router>
          </DisplayRestoreContext.Provider>
        </WindowRegistryContext.Provider>
      </SessionContext.Provider>
    </QueryClientProvider>
  );
}
