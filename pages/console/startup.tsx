import { render } from 'solid-js/web';
import { Store } from '@shared/host';
import { SETTINGS_FILE, TOKEN_KEY } from '@shared/api/settings';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { ConsoleRoot } from './ConsoleRoot';
import { createDisplayRecordKeeper } from './displayRecordKeeper';
import { createConsoleQueryClient } from './queryClient';
import { resumeSession } from './resumeSession';
import { DISPLAYS_KEY, parseDisplayRecord } from './screenManager/displayRecord';
import { createDisplayRestore, type DisplayRestore } from './screenManager/displayRestore';
import { createSessionStore, type SessionStore } from './session';
import { createWindowRegistry, type WindowRegistry } from './windowRegistry';

export interface Console {
  session: SessionStore;
  registry: WindowRegistry;
  restore: DisplayRestore;
  dispose(): void;
}

/** What the last run left in the store: the display record (null when unusable) and the token. */
async function readLastRun(store: Store): Promise<{ record: ReturnType<typeof parseDisplayRecord>; token: string }> {
  try {
    const [record, token] = await Promise.all([store.get(DISPLAYS_KEY), store.get(TOKEN_KEY)]);
    return { record: parseDisplayRecord(record), token: typeof token === 'string' ? token : '' };
  } catch {
    // Nothing to restore then; the console starts as it always does.
    return { record: null, token: '' };
  }
}

/**
 * Opens the settings store (nothing renders if that fails), creates the query cache and
 * renders the console into `root`. When the last run left displays running and a token, the
 * console goes on signed in once the game server accepts the token and starts those
 * displays again (see displayRestore).
 */
export async function startConsole(root: HTMLElement): Promise<Console> {
  const store = await Store.load(SETTINGS_FILE, { autoSave: true });
  const last = await readLastRun(store);
  const registry = createWindowRegistry();
  // A sign-out forgets the record first (the keeper and the restore are made just below;
  // no sign-out can start before they are).
  const session = createSessionStore(store, async () => {
    restore.drop();
    await keeper.forget();
  });
  const keeper = createDisplayRecordKeeper({
    store,
    registry,
    isAuthenticated: () => session.isAuthenticated,
    stored: last.record,
  });
  const restore = createDisplayRestore({
    record: last.record ?? [],
    resuming: last.token !== '',
    onCancel: () => void keeper.settle().catch(() => undefined),
  });
  // A console request answered 401 or 403 signs the operator out.
  setUnauthorizedHandler(() => void session.logout().catch(() => undefined));
  const queryClient = createConsoleQueryClient();
  const dispose = render(
    () => <ConsoleRoot queryClient={queryClient} session={session} registry={registry} restore={restore} />,
    root,
  );
  if (restore.phase() === 'resuming') {
    void resumeSession({
      token: last.token,
      // Loaded only here, so that an ordinary start does not load the request wrapper.
      check: async () => (await import('./authService')).authService.loadUser(),
      session,
      restore,
    });
  }
  return {
    session,
    registry,
    restore,
    dispose() {
      dispose();
      keeper.dispose();
    },
  };
}
