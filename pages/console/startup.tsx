import { render } from 'solid-js/web';
import { Store } from '@shared/host';
import { SETTINGS_FILE } from '@shared/api/settings';
import { ConsoleRoot } from './ConsoleRoot';
import { createConsoleState, readLastRun } from './consoleState';
import { createConsoleQueryClient } from './queryClient';
import type { DisplayRestore } from './screenManager/displayRestore';
import { findOpenDisplays } from './screenManager/openDisplays';
import type { SessionStore } from './stores/session';
import type { WindowRegistry } from './stores/windowRegistry';

export interface Console {
  session: SessionStore;
  registry: WindowRegistry;
  restore: DisplayRestore;
  dispose(): void;
}

/**
 * Opens the settings store (nothing renders if that fails), creates the query cache and
 * renders the console into `root`. When the last run left displays running and a token, the
 * console goes on signed in once the game server accepts the token and starts those
 * displays again (see displayRestore), but for those still running (openDisplays).
 */
export async function startConsole(root: HTMLElement): Promise<Console> {
  const store = await Store.load(SETTINGS_FILE, { autoSave: true });
  const found = await findOpenDisplays().catch(() => undefined);
  const state = createConsoleState(store, await readLastRun(store), found);
  const { session, registry, restore } = state;
  const queryClient = createConsoleQueryClient();
  const dispose = render(
    () => <ConsoleRoot queryClient={queryClient} session={session} registry={registry} restore={restore} />,
    root,
  );
  // The auth service is loaded only here, so that an ordinary start does not load the request wrapper.
  void state.resume(async () => (await import('./authService')).authService.loadUser());
  return {
    session,
    registry,
    restore,
    dispose() {
      dispose();
      state.dispose();
    },
  };
}
