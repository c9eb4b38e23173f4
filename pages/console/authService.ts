import { fetch, Store } from '@shared/host';
import { api } from '@shared/api/console';
import { SETTINGS_FILE, TOKEN_KEY } from '@shared/api/settings';
import { API_BASE_URL } from '@shared/config';

export const INVALID_CREDENTIALS = 'Credenciales Invalidas.';

/** The sign-in answer; only `access_token` is read. */
export type LoginAnswer = { access_token: unknown } & Record<string, unknown>;

function hasToken(answer: unknown): answer is LoginAnswer {
  return typeof answer === 'object' && answer !== null && Object.prototype.hasOwnProperty.call(answer, 'access_token');
}

/** The token that opens a session, or null when the answer carries none (empty, null, not text). */
export function sessionToken(answer: LoginAnswer): string | null {
  const token = answer.access_token;
  return typeof token === 'string' && token !== '' ? token : null;
}

export class AuthService {
  constructor(readonly urlApi: string = API_BASE_URL) {}

  /**
   * Asks the server for a token and stores it unchanged (even empty or null). An answer
   * without an `access_token` member fails and stores nothing; every other failure reaches
   * the caller as it is.
   */
  async login(username: string, password: string): Promise<LoginAnswer> {
    const store = await Store.load(SETTINGS_FILE, { autoSave: true });
    const res = await fetch(`${this.urlApi}/auth/login`, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ username, password }),
    });
    const answer: unknown = await res.json();
    if (!hasToken(answer)) throw new Error(INVALID_CREDENTIALS);
    await store.set(TOKEN_KEY, answer.access_token);
    return answer;
  }

  /** The signed-in user, through the console's request wrapper (so with the stored token). */
  loadUser<T = unknown>(): Promise<T> {
    return api.get<T>(`${this.urlApi}/auth/me`);
  }
}

export const authService = new AuthService();
