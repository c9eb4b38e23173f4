import { render } from 'solid-js/web';
import { Store } from '@shared/host';
import { SETTINGS_FILE } from '@shared/api/settings';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { ConsoleRoot } from './ConsoleRoot';
import { createConsoleQueryClient } from './queryClient';
import { createSessionStore, type SessionStore } from './session';
import { createWindowRegistry, type WindowRegistry } from './windowRegistry';

export interface Console {
  session: SessionStore;
  registry: WindowRegistry;
  dispose(): void;
}

/**
 * Opens the settings store (nothing renders if that fails), creates the query cache and
 * renders the console into `root`.
 */
export async function startConsole(root: HTMLElement): Promise<Console> {
  const store = await Store.load(SETTINGS_FILE, { autoSave: true });
  const session = createSessionStore(store);
  const registry = createWindowRegistry();
  // A console request answered 401 or 403 signs the operator out.
  setUnauthorizedHandler(() => void session.logout().catch(() => undefined));
  const queryClient = createConsoleQueryClient();
  const dispose = render(() => <ConsoleRoot queryClient={queryClient} session={session} registry={registry} />, root);
  return { session, registry, dispose };
}
