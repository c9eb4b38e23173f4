import { createContext, useContext } from 'solid-js';
import { createStore } from 'solid-js/store';
import type { Store } from '@shared/host';
import { TOKEN_KEY } from '@shared/api/settings';

/** The main window's sign-in state; readers are redrawn when it changes. */
export interface SessionStore {
  readonly isAuthenticated: boolean;
  /** In-memory copy of the session's token; requests read the stored one instead. */
  readonly token: string;
  setAuthenticated(flag: boolean, token?: string): void;
  /**
   * Runs `beforeLogout` (the stored display record goes first), removes the stored token,
   * then signs out; if either removal fails the operator stays signed in.
   */
  logout(): Promise<void>;
}

/**
 * Always starts signed out, whatever token `store` still holds from an earlier run.
 * `beforeLogout` runs at the start of every sign-out.
 */
export function createSessionStore(store: Store, beforeLogout?: () => Promise<void>): SessionStore {
  const [state, setState] = createStore({ isAuthenticated: false, token: '' });
  return {
    get isAuthenticated() {
      return state.isAuthenticated;
    },
    get token() {
      return state.token;
    },
    setAuthenticated(flag, token = '') {
      setState({ isAuthenticated: flag, token });
    },
    async logout() {
      await beforeLogout?.();
      await store.delete(TOKEN_KEY);
      setState({ isAuthenticated: false, token: '' });
    },
  };
}

export const SessionContext = createContext<SessionStore>();

export function useSession(): SessionStore {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useSession needs a SessionContext provider');
  return session;
}
