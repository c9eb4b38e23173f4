import type { JSX } from 'solid-js';
import { render } from '@solidjs/testing-library';
import { QueryClient, QueryClientProvider } from '@tanstack/solid-query';
import { Store } from '@shared/host';
import { SETTINGS_FILE } from '@shared/api/settings';
import { SessionContext, createSessionStore, type SessionStore } from '../stores/session';
import { WindowRegistryContext, createWindowRegistry, type WindowRegistry } from '../stores/windowRegistry';

export interface ConsoleContexts {
  session: SessionStore;
  registry: WindowRegistry;
  queryClient: QueryClient;
  store: Store;
}

/** The console's shared objects, made as the console makes them, over the installed fake host. */
export async function consoleContexts(): Promise<ConsoleContexts> {
  const store = await Store.load(SETTINGS_FILE);
  return {
    store,
    session: createSessionStore(store),
    registry: createWindowRegistry(),
    // The cache's default policy, as the console's.
    queryClient: new QueryClient(),
  };
}

export function renderInConsole(ui: () => JSX.Element, ctx: ConsoleContexts) {
  return render(() => (
    <QueryClientProvider client={ctx.queryClient}>
      <SessionContext.Provider value={ctx.session}>
        <WindowRegistryContext.Provider value={ctx.registry}>{ui()}</WindowRegistryContext.Provider>
      </SessionContext.Provider>
    </QueryClientProvider>
  ));
}
