import { listen, type Store } from '@shared/host';
import { UNAUTHORIZED_EVENT } from '@shared/api/messages';
import { TOKEN_KEY } from '@shared/api/settings';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { createDisplayRecordKeeper, type DisplayRecordKeeper } from './displayRecordKeeper';
import { resumeSession } from './resumeSession';
import { DISPLAYS_KEY, parseDisplayRecord, type RecordedDisplay } from './screenManager/displayRecord';
import { createDisplayRestore, type DisplayRestore } from './screenManager/displayRestore';
import { createSessionStore, type SessionStore } from './stores/session';
import { createWindowRegistry, type OpenDisplays, type WindowRegistry } from './stores/windowRegistry';

/** What the last run left in the store: the display record (null when unusable) and the token. */
export interface LastRun {
  record: RecordedDisplay[] | null;
  /** Whether the store holds the record's key at all (an empty list is still a value to remove). */
  recordStored: boolean;
  token: string;
}

export async function readLastRun(store: Pick<Store, 'get'>): Promise<LastRun> {
  try {
    const [record, token] = await Promise.all([store.get(DISPLAYS_KEY), store.get(TOKEN_KEY)]);
    return {
      record: parseDisplayRecord(record),
      recordStored: record !== undefined,
      token: typeof token === 'string' ? token : '',
    };
  } catch {
    // Nothing to restore then; the console starts as it always does.
    return { record: null, recordStored: true, token: '' };
  }
}

/** The console's shared state, as one page run has it. */
export interface ConsoleState {
  session: SessionStore;
  registry: WindowRegistry;
  keeper: DisplayRecordKeeper;
  restore: DisplayRestore;
  /**
   * Starts checking the stored token when the restore waits for it (`check` asks the game
   * server who the token belongs to); resolves when the check is over, at once otherwise.
   */
  resume(check: () => Promise<unknown>): Promise<void>;
  dispose(): void;
}

/**
 * The session, the window registry, the display record's keeper and the restore, wired to
 * one another over `store` (the opened settings file); a console request answered 401 or
 * 403 signs the operator out. `found`: the display windows already open (the page started
 * again while they ran), listed from the start.
 */
export function createConsoleState(store: Store, last: LastRun, found?: OpenDisplays): ConsoleState {
  const registry = createWindowRegistry(found);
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
    // What the file holds as the keeper counts it: nothing, a record, or something to rewrite.
    stored: !last.recordStored ? [] : last.record?.length ? last.record : null,
  });
  const restore = createDisplayRestore({
    record: last.record ?? [],
    resuming: last.token !== '',
    onSettle: () => void keeper.settle().catch(() => undefined),
  });
  const signOut = () => void session.logout().catch(() => undefined);
  setUnauthorizedHandler(signOut);
  // The subscriptions to the displays' unauthorized event went with the page that started them:
  // one for the displays found open, which broadcast it as any display does.
  if (found && found.placed.length + found.away.length > 0) listen(UNAUTHORIZED_EVENT, signOut).catch(() => undefined);
  return {
    session,
    registry,
    keeper,
    restore,
    resume(check) {
      if (restore.phase() !== 'resuming') return Promise.resolve();
      return resumeSession({ token: last.token, check, session, restore });
    },
    dispose: () => keeper.dispose(),
  };
}
