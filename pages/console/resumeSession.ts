import { isUnauthorized } from '@shared/api/apiError';
import type { SessionStore } from './stores/session';
import type { DisplayRestore } from './screenManager/displayRestore';

/** Waits before the next check while the game server cannot be reached: 1 s, 2 s, then every 3 s. */
export function resumeRetryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 3000);
}

export interface ResumeDeps {
  /** The token stored by the last sign-in. */
  token: string;
  /** Asks the game server who the stored token belongs to (through the console's wrapper). */
  check: () => Promise<unknown>;
  session: Pick<SessionStore, 'isAuthenticated' | 'setAuthenticated'>;
  restore: Pick<DisplayRestore, 'phase' | 'resumed' | 'drop'>;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/**
 * Displays were recorded and a token is stored: asks the game server whether the token is
 * still good, and once it is, goes on signed in with it so that the displays can start
 * again. While the server cannot be reached it asks again, for as long as the restore waits
 * for it. A refused token ends here: the console's wrapper has started the sign-out, which
 * removes the token and the record. Stops as soon as the operator cancels or signs in.
 */
export async function resumeSession(deps: ResumeDeps): Promise<void> {
  const { session, restore } = deps;
  for (let attempt = 0; ; attempt++) {
    if (restore.phase() !== 'resuming') return;
    if (session.isAuthenticated) {
      restore.resumed();
      return;
    }
    try {
      await deps.check();
    } catch (e) {
      if (isUnauthorized(e)) {
        restore.drop();
        return;
      }
      await sleep(resumeRetryDelay(attempt));
      continue;
    }
    if (restore.phase() !== 'resuming') return;
    if (!session.isAuthenticated) session.setAuthenticated(true, deps.token);
    restore.resumed();
    return;
  }
}
