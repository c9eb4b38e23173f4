import { beforeEach, describe, expect, it } from 'vitest';
import { createRoot, createEffect } from 'solid-js';
import { Store } from '@shared/host';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { createSessionStore, SIGN_OUT_NOT_SAVED } from './session';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

async function session() {
  return createSessionStore(await Store.load('settings.bin', { autoSave: true }));
}

describe('SessionStore', () => {
  it('starts signed out although the file still holds a token', async () => {
    host.store('settings.bin').set('access_token', 'FROM_LAST_RUN');
    const s = await session();
    expect([s.isAuthenticated, s.token]).toEqual([false, '']);
  });

  it.each<[[boolean, string?], boolean, string]>([
    [[true, 'T'], true, 'T'],
    [[true], true, ''],
    [[false, 'T'], false, 'T'],
  ])('setAuthenticated(%j) gives %s / %j', async (args, flag, token) => {
    const s = await session();
    s.setAuthenticated(...args);
    expect([s.isAuthenticated, s.token]).toEqual([flag, token]);
  });

  it('redraws its readers when it changes', async () => {
    const s = await session();
    const seen: boolean[] = [];
    const dispose = createRoot((d) => {
      createEffect(() => seen.push(s.isAuthenticated));
      return d;
    });
    s.setAuthenticated(true, 'T');
    await s.logout();
    dispose();
    expect(seen).toEqual([false, true, false]);
  });
});

describe('logout', () => {
  it('clears the session only after the store has deleted the token', async () => {
    const s = await session();
    host.store('settings.bin').set('access_token', 'T');
    s.setAuthenticated(true, 'T');
    let release!: () => void;
    host.commands.set('plugin:store|delete', async (args) => {
      await new Promise<void>((r) => (release = r));
      return host.store('settings.bin').delete(args.key as string);
    });

    const done = s.logout();
    await new Promise((r) => setTimeout(r, 0));
    expect(s.isAuthenticated).toBe(true);

    release();
    await done;
    expect([s.isAuthenticated, s.token]).toEqual([false, '']);
    expect(host.store('settings.bin').has('access_token')).toBe(false);
  });

  it('signs out when no token is stored', async () => {
    const s = await session();
    s.setAuthenticated(true, 'T');
    await s.logout();
    expect(s.isAuthenticated).toBe(false);
  });

  it('keeps the operator signed in when the token cannot be deleted', async () => {
    const s = await session();
    s.setAuthenticated(true, 'T');
    host.failures.set('plugin:store|delete', 'disk full');
    await expect(s.logout()).rejects.toBe('disk full');
    expect([s.isAuthenticated, s.token]).toEqual([true, 'T']);
  });
});

describe('a sign-out that cannot be saved', () => {
  const SAVE_FAILED = 'failed to save the store: cannot write settings.bin: No space left on device';
  it.each<[string, (host: FakeHost) => void, boolean]>([
    // The removal is made, its save fails: signed out here, the file still holds the token.
    ['the save of the removal fails', (h) => h.failures.set('plugin:store|save', SAVE_FAILED), false],
    // An earlier automatic save failed: the host refuses the removal itself.
    ['an automatic save failed before', (h) => h.autoSaveFailures.set('main settings.bin', SAVE_FAILED), true],
  ])('%s: says so, and the operator is signed in afterwards: %s', async (_, fail, signedIn) => {
    const s = await session();
    host.store('settings.bin').set('access_token', 'T');
    s.setAuthenticated(true, 'T');
    fail(host);
    await expect(s.logout()).rejects.toBe(SAVE_FAILED);
    expect(s.signOutProblem).toBe(`No se pudo cerrar la sesión en este equipo: ${SAVE_FAILED}`);
    expect(s.signOutProblem.startsWith(SIGN_OUT_NOT_SAVED)).toBe(true);
    expect(s.isAuthenticated).toBe(signedIn);

    // The next sign-out that reaches the file clears the message.
    host.failures.clear();
    s.setAuthenticated(true, 'T');
    expect(s.signOutProblem).toBe('');
    await s.logout();
    expect([s.isAuthenticated, s.signOutProblem]).toEqual([false, '']);
  });

  it('saves the removal itself, after it, rather than leave it to the automatic save', async () => {
    const s = await session();
    s.setAuthenticated(true, 'T');
    await s.logout();
    const store = host.calls.filter((c) => c.command.startsWith('plugin:store|')).map((c) => c.command);
    expect(store.slice(-2)).toEqual(['plugin:store|delete', 'plugin:store|save']);
    expect(s.signOutProblem).toBe('');
  });
});
