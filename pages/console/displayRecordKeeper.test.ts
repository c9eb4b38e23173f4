import { beforeEach, describe, expect, it } from 'vitest';
import { createRoot } from 'solid-js';
import { Store } from '@shared/host';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { createDisplayRecordKeeper } from './displayRecordKeeper';
import { createSessionStore } from './stores/session';
import { createWindowRegistry } from './stores/windowRegistry';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

const label = (n: number, id: string) => `screen_${n}_VUZA4ZUV_${'01JTEST'.padEnd(25, '0')}${id}`;
const flush = () => new Promise((r) => setTimeout(r, 0));

async function setUp(stored?: unknown) {
  const file = host.store('settings.bin');
  file.set('access_token', 'T');
  if (stored !== undefined) file.set('displays', stored);
  const store = await Store.load('settings.bin');
  const registry = createRoot(() => createWindowRegistry());
  const session = createSessionStore(store, () => keeper.forget());
  const keeper = createDisplayRecordKeeper({
    store,
    registry,
    isAuthenticated: () => session.isAuthenticated,
    stored: Array.isArray(stored) ? stored : stored === undefined ? [] : null,
  });
  const writes = () =>
    host.calls.filter((c) => c.command === 'plugin:store|set' || c.command === 'plugin:store|delete');
  return { file, registry, session, keeper, writes };
}

describe('display record keeper', () => {
  it('follows start, reload, stop and closed windows while signed in; an empty record removes the key', async () => {
    const { file, registry, session } = await setUp();
    session.setAuthenticated(true, 'T');
    registry.append(label(1, '1'), 'DUMMY0');
    registry.append(label(2, '2'), 'RIGHT');
    await flush();
    expect(file.get('displays')).toEqual([
      { monitor: 'DUMMY0', game: 'VUZA4ZUV' },
      { monitor: 'RIGHT', game: 'VUZA4ZUV' },
    ]);
    registry.delete(label(1, '1'));
    await flush();
    expect(file.get('displays')).toEqual([{ monitor: 'RIGHT', game: 'VUZA4ZUV' }]);
    await registry.stopAll();
    await flush();
    expect([...file.keys()]).toEqual(['access_token']);
  });

  it('writes only when the record changes: a reload on the same monitor writes nothing', async () => {
    const { registry, session, writes } = await setUp();
    session.setAuthenticated(true, 'T');
    registry.append(label(1, '1'), 'DUMMY0');
    await flush();
    const before = writes().length;
    registry.append(label(1, '2'), 'DUMMY0');
    registry.delete(label(1, '1'));
    await flush();
    expect(writes().length).toBe(before);
  });

  it('while signed out the record found at start-up stays as it was, whatever the registry does', async () => {
    const stored = [{ monitor: 'RIGHT', game: 'VUZA4ZUV' }];
    const { file, registry, session, writes } = await setUp(stored);
    registry.append(label(1, '1'), 'DUMMY0');
    registry.delete(label(1, '1'));
    await flush();
    expect(writes()).toEqual([]);
    // Signing in alone writes nothing either: the record waits for the restore.
    session.setAuthenticated(true, 'T');
    await flush();
    expect(file.get('displays')).toEqual(stored);
  });

  it('a sign-out removes the record before the token, and nothing is written after it', async () => {
    const { file, registry, session, writes } = await setUp();
    session.setAuthenticated(true, 'T');
    registry.append(label(1, '1'), 'DUMMY0');
    registry.append(label(2, '2'), 'RIGHT');
    await flush();
    const from = writes().length;
    const out = session.logout();
    // A display window closing itself while the sign-out runs (after a 401).
    registry.delete(label(1, '1'));
    await out;
    registry.delete(label(2, '2'));
    await flush();
    expect(
      writes()
        .slice(from)
        .map((c) => c.args.key),
    ).toEqual(['displays', 'access_token']);
    expect([...file.keys()]).toEqual([]);
  });

  it('a store that cannot remove the record keeps the operator signed in and the keeper following', async () => {
    const { file, registry, session } = await setUp();
    session.setAuthenticated(true, 'T');
    registry.append(label(1, '1'), 'DUMMY0');
    await flush();
    host.failures.set('plugin:store|delete', 'disk full');
    await expect(session.logout()).rejects.toBe('disk full');
    expect(session.isAuthenticated).toBe(true);
    expect(file.has('access_token')).toBe(true);
    host.failures.delete('plugin:store|delete');
    registry.append(label(2, '2'), 'RIGHT');
    await flush();
    expect(file.get('displays')).toEqual([
      { monitor: 'DUMMY0', game: 'VUZA4ZUV' },
      { monitor: 'RIGHT', game: 'VUZA4ZUV' },
    ]);
  });

  it('settle removes an unreadable record while signed out, and writes what runs when signed in', async () => {
    const { file, registry, session, keeper } = await setUp('garbage');
    registry.append(label(1, '1'), 'DUMMY0');
    await keeper.settle();
    expect(file.has('displays')).toBe(false);
    session.setAuthenticated(true, 'T');
    await flush();
    await keeper.settle();
    expect(file.get('displays')).toEqual([{ monitor: 'DUMMY0', game: 'VUZA4ZUV' }]);
  });
});
