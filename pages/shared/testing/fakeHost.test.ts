import { describe, it, expect, beforeEach } from 'vitest';
import { emit, listen, Store, WebviewWindow, fetch } from '@shared/host';
import { installFakeHost, type FakeHost } from './fakeHost';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

// The fake host answers the page-side host API as the host does, so page tests can stand on it.
describe('page-side host API over the fake host', () => {
  it('delivers a broadcast to a listener and stops after unlisten', async () => {
    const got: unknown[] = [];
    const un = await listen('norvik:x', (e) => got.push(e.payload));
    await emit('norvik:x', { a: 1 });
    un();
    await emit('norvik:x', { a: 2 });
    expect(got).toEqual([{ a: 1 }]);
  });

  it('reports created then destroyed for an opened window', async () => {
    const seen: string[] = [];
    const w = new WebviewWindow('screen_1_X_A', { url: '/keno/variant_one.html' });
    w.once('created', () => seen.push('created'));
    w.once('destroyed', () => seen.push('destroyed'));
    await w.opened;
    await new Promise((r) => setTimeout(r, 5));
    await w.close();
    await new Promise((r) => setTimeout(r, 5));
    expect(seen).toEqual(['created', 'destroyed']);
  });

  it('shares a store file and treats an absent key as undefined', async () => {
    const a = await Store.load('settings.bin');
    const b = await Store.load('settings.bin');
    await a.set('access_token', 'T');
    expect(await b.get('access_token')).toBe('T');
    expect(await b.delete('nope')).toBe(false);
    expect(await b.get('nope')).toBeUndefined();
  });

  it('returns a standard Response from the host HTTP client', async () => {
    host.http = (req) => ({
      status: 201,
      statusText: 'Created',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ m: req.method, b: req.body }),
    });
    const res = await fetch('http://localhost:3000/x', { method: 'post', body: 'ñ' });
    expect(res.status).toBe(201);
    expect(res.statusText).toBe('Created');
    expect(await res.json()).toEqual({ m: 'POST', b: 'ñ' });
  });
});
