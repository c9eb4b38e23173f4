import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@shared/api/apiError';
import { UNAUTHORIZED_MESSAGE, UNKNOWN_ERROR_MESSAGE } from '@shared/api/messages';
import { resumeRetryDelay, resumeSession } from './resumeSession';
import { createDisplayRestore } from './screenManager/displayRestore';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** How the check fails for each answer but 'ok', as the console's request wrapper fails. */
const FAILURES = {
  down: new ApiError('network', UNKNOWN_ERROR_MESSAGE),
  '401': new ApiError('unauthorized', UNAUTHORIZED_MESSAGE, 401),
  '403': new ApiError('unauthorized', UNAUTHORIZED_MESSAGE, 403),
  // A server whose own message reads like a refusal: still a failure to ask again after.
  '500': new ApiError('failed', UNAUTHORIZED_MESSAGE, 500),
};

/** A session record and a restore waiting for the token, and a check answered by `answers` in turn. */
function setUp(answers: Array<'ok' | keyof typeof FAILURES>) {
  const session = { isAuthenticated: false, token: '', setAuthenticated: vi.fn() };
  session.setAuthenticated.mockImplementation((flag: boolean, token = '') => {
    session.isAuthenticated = flag;
    session.token = token;
  });
  const restore = createDisplayRestore({ record: [{ monitor: 'A', game: 'VUZA4ZUV' }], resuming: true });
  const asked: number[] = [];
  const check = vi.fn(async () => {
    asked.push(Date.now());
    const a = answers.shift() ?? 'down';
    if (a !== 'ok') throw FAILURES[a];
    return { username: 'cajero' };
  });
  const done = resumeSession({ token: 'T', check, session, restore });
  return { session, restore, asked, check, done };
}

describe('resumeSession', () => {
  it('a token the server accepts: signed in with it, the restore goes on', async () => {
    const { session, restore, done } = setUp(['ok']);
    await done;
    expect([session.isAuthenticated, session.token, restore.phase()]).toEqual([true, 'T', 'pending']);
  });

  it('asks again while the server is down, 1 s, 2 s, then every 3 s, and goes on when it answers', async () => {
    const t0 = Date.now();
    const { session, restore, asked, done } = setUp(['down', 'down', 'down', 'down', 'down', 'ok']);
    await vi.advanceTimersByTimeAsync(30_000);
    await done;
    expect(asked.map((t) => t - t0)).toEqual([0, 1000, 3000, 6000, 9000, 12_000]);
    expect([session.isAuthenticated, restore.phase()]).toEqual([true, 'pending']);
    expect([0, 1, 2, 3, 10].map(resumeRetryDelay)).toEqual([1000, 2000, 3000, 3000, 3000]);
  });

  it.each(['401', '403'] as const)(
    'a refused token (%s) ends it: no session, nothing to restore, no further asking',
    async (refusal) => {
      const { session, restore, check, done } = setUp(['down', refusal, 'ok']);
      await vi.advanceTimersByTimeAsync(60_000);
      await done;
      expect([session.isAuthenticated, restore.phase(), check.mock.calls.length]).toEqual([false, 'idle', 2]);
    },
  );

  it('decides by the kind of failure, not its text: another failure with the refusal text asks again', async () => {
    const { session, restore, check, done } = setUp(['500', 'ok']);
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect([session.isAuthenticated, restore.phase(), check.mock.calls.length]).toEqual([true, 'pending', 2]);
  });

  it('cancelled while the server is down: stops asking and never signs in', async () => {
    const { session, restore, check, done } = setUp(['down', 'down', 'ok']);
    await vi.advanceTimersByTimeAsync(500);
    restore.cancel();
    await vi.advanceTimersByTimeAsync(60_000);
    await done;
    expect([session.isAuthenticated, check.mock.calls.length]).toEqual([false, 1]);
  });

  it('the operator signs in meanwhile: stops asking, the restore goes on with that session', async () => {
    const { session, restore, check, done } = setUp(['down', 'down', 'down']);
    await vi.advanceTimersByTimeAsync(500);
    session.setAuthenticated(true, 'BY_HAND');
    await vi.advanceTimersByTimeAsync(60_000);
    await done;
    expect([session.token, restore.phase(), check.mock.calls.length]).toEqual(['BY_HAND', 'pending', 1]);
  });
});
