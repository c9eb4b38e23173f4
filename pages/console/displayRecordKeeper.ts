import { createEffect, createRoot, on } from 'solid-js';
import type { Store } from '@shared/host';
import { DISPLAYS_KEY, recordOf, sameRecord, type RecordedDisplay } from './screenManager/displayRecord';
import type { WindowRegistry } from './stores/windowRegistry';

/**
 * Keeps the stored display record in step with the window registry while an operator is
 * signed in: every start, reload, stop, "Detener todo" and closed window changes the
 * registry, and each change that changes the record is written (an empty record removes the
 * key, so the file holds nothing of it while no display runs). While signed out nothing is
 * written, so the record found at start-up stays as it was until it has been acted on.
 */
export interface DisplayRecordKeeper {
  /**
   * Stops following and removes the record: the session ends. Following starts again at
   * the next sign-in. Rejects, and follows again, when the store cannot remove the key.
   */
  forget(): Promise<void>;
  /** Writes the record of what runs now (nothing runs: the key is removed), signed in or not. */
  settle(): Promise<void>;
  dispose(): void;
}

export interface KeeperDeps {
  store: Pick<Store, 'set' | 'delete'>;
  registry: Pick<WindowRegistry, 'entries'>;
  isAuthenticated: () => boolean;
  /**
   * The record as stored when the console started: empty when the key is absent, null when
   * the key holds something that must be rewritten or removed (unreadable, or empty).
   */
  stored: readonly RecordedDisplay[] | null;
}

export function createDisplayRecordKeeper(deps: KeeperDeps): DisplayRecordKeeper {
  let following = false;
  // What the file holds as far as this page knows; null when unknown (an unreadable value).
  let written: readonly RecordedDisplay[] | null = deps.stored;

  const write = (record: RecordedDisplay[]): Promise<void> => {
    if (written !== null && sameRecord(written, record)) return Promise.resolve();
    written = record;
    const done = record.length === 0 ? deps.store.delete(DISPLAYS_KEY) : deps.store.set(DISPLAYS_KEY, record);
    return done.then(
      () => undefined,
      (e: unknown) => {
        // The file keeps what it had; the next change writes again.
        written = null;
        throw e;
      },
    );
  };

  const dispose = createRoot((dispose) => {
    createEffect(
      on(
        () => deps.isAuthenticated(),
        (signedIn) => {
          following = signedIn;
        },
      ),
    );
    createEffect(
      on(
        () => deps.registry.entries,
        (entries) => {
          if (following) write(recordOf(entries)).catch(() => undefined);
        },
        { defer: true },
      ),
    );
    return dispose;
  });

  return {
    async forget() {
      following = false;
      // Nothing to remove when the file is known to hold no record.
      if (written !== null && written.length === 0) return;
      written = [];
      try {
        await deps.store.delete(DISPLAYS_KEY);
      } catch (e) {
        written = null;
        following = deps.isAuthenticated();
        throw e;
      }
    },
    settle() {
      return write(following ? recordOf(deps.registry.entries) : []);
    },
    dispose,
  };
}
