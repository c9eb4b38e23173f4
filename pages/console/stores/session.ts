import { createContext, useContext } from 'solid-js';
import { createStore } from 'solid-js/store';
import type { Store } from '@shared/host';
import { TOKEN_KEY } from '@shared/api/settings';

/** What the operator is told when a sign-out could not remove the session from this computer. */
export const SIGN_OUT_NOT_SAVED = 'No se pudo cerrar la sesión en este equipo';

/** The main window's sign-in state; readers are redrawn when it changes. */
export interface SessionStore {
  readonly isAuthenticated: boolean;
  /** In-memory copy of the session's token; requests read the stored one instead. */
  readonly token: string;
  /**
   * Why the last sign-out could not remove the session from this computer ("No se pudo
   * cerrar la sesión en este equipo: …"), empty otherwise; cleared by the next sign-in or
   * sign-out that succeeds.
   */
  readonly signOutProblem: string;
  setAuthenticated(flag: boolean, token?: string): void;
  /**
   * Runs `beforeLogout` (the stored display record goes first), removes the stored token,
   * signs out, then saves the settings file. If either removal fails the operator stays
   * signed in; if the save fails the operator is signed out of this run but the file still
   * holds the token (the next start would resume the session). Both say so in
   * `signOutProblem`, and the promise rejects with the store's error.
   */
  logout(): Promise<void>;
}

function detail(e: unknown): string {
  if (typeof e === 'string') return e;
  return e instanceof Error ? e.message : String(e);
}

/**
 * Always starts signed out, whatever token `store` still holds from an earlier run.
 * `beforeLogout` runs at the start of every sign-out.
 */
export function createSessionStore(store: Store, beforeLogout?: () => Promise<void>): SessionStore {
  const [state, setState] = createStore({ isAuthenticated: false, token: '', signOutProblem: '' });
  const failed = (e: unknown): never => {
    setState('signOutProblem', `${SIGN_OUT_NOT_SAVED}: ${detail(e)}`);
    throw e;
  };
  return {
    get isAuthenticated() {
      return state.isAuthenticated;
    },
    get token() {
      return state.token;
    },
    get signOutProblem() {
      return state.signOutProblem;
    },
    setAuthenticated(flag, token = '') {
      setState({ isAuthenticated: flag, token, ...(flag ? { signOutProblem: '' } : {}) });
    },
    async logout() {
      try {
        await beforeLogout?.();
        await store.delete(TOKEN_KEY);
      } catch (e) {
        failed(e);
      }
      setState({ isAuthenticated: false, token: '' });
      // The removal reaches the file now, not with the automatic save, so that a failure is
      // known here and told.
      await store.save().catch(failed);
      setState('signOutProblem', '');
    },
  };
}

export const SessionContext = createContext<SessionStore>();

export function useSession(): SessionStore {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useSession needs a SessionContext provider');
  return session;
}
