import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost, type FakeHttpRequest } from '@shared/testing/fakeHost';
import type { HttpClientConfig } from '@shared/host/http';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { AuthService } from './authService';

const BASE = 'https://api.example.test';
let host: FakeHost;
let auth: AuthService;
const answer =
  (body: string, status = 200) =>
  () => ({ status, headers: { 'content-type': 'application/json' }, body });

beforeEach(() => {
  host = installFakeHost();
  auth = new AuthService(BASE);
});
afterEach(() => setUnauthorizedHandler(null));

describe('AuthService.login', () => {
  it('posts the credentials as typed, without a token, and stores the answer token', async () => {
    host.store('settings.bin').set('access_token', 'OLD');
    let sent!: FakeHttpRequest;
    host.http = (req) => {
      sent = { ...req };
      return answer('{"access_token":"NEW","user":"caja1"}')();
    };
    await expect(auth.login(' caja1 ', '')).resolves.toEqual({ access_token: 'NEW', user: 'caja1' });
    expect(sent).toEqual({
      method: 'POST',
      url: `${BASE}/auth/login`,
      headers: { accept: 'application/json', 'content-type': 'application/json' },
      body: '{"username":" caja1 ","password":""}',
    });
    expect(host.store('settings.bin').get('access_token')).toBe('NEW');
  });

  it.each([
    ['an empty token', '{"access_token":""}', ''],
    ['a null token', '{"access_token":null}', null],
  ])('stores %s unchanged', async (_name, body, stored) => {
    host.store('settings.bin').set('access_token', 'OLD');
    host.http = answer(body);
    await auth.login('u', 'p');
    expect(host.store('settings.bin').get('access_token')).toBe(stored);
  });

  it.each([
    ['an error answer without the member', answer('{"message":"Unauthorized"}', 401)],
    ['a JSON null', answer('null')],
    ['a JSON array', answer('["access_token"]')],
  ])('fails on %s and stores nothing', async (_name, http) => {
    host.store('settings.bin').set('access_token', 'OLD');
    host.http = http;
    await expect(auth.login('u', 'p')).rejects.toBeInstanceOf(Error);
    expect(host.store('settings.bin').get('access_token')).toBe('OLD');
  });

  it('passes a transport failure and a non-JSON answer through', async () => {
    host.failures.set('plugin:http|fetch_send', 'connection refused');
    await expect(auth.login('u', 'p')).rejects.toBe('connection refused');
    host.failures.clear();
    host.http = () => ({ status: 502, body: '<html>' });
    await expect(auth.login('u', 'p')).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe('AuthService.loadUser', () => {
  it('asks /auth/me with the stored token and signs out on 401', async () => {
    const onUnauthorized = vi.fn();
    setUnauthorizedHandler(onUnauthorized);
    host.store('settings.bin').set('access_token', 'T');
    host.http = answer('{"id":1}');
    await expect(auth.loadUser()).resolves.toEqual({ id: 1 });
    const req = host.calls.find((c) => c.command === 'plugin:http|fetch')!.args.clientConfig as HttpClientConfig;
    expect([req.method, req.url, Object.fromEntries(req.headers).authorization]).toEqual([
      'GET',
      `${BASE}/auth/me`,
      'Bearer T',
    ]);

    host.http = answer('{}', 401);
    await expect(auth.loadUser()).rejects.toThrow('Sesión expirada o acceso denegado');
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });
});
