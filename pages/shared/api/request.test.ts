import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost, type FakeHttpResponse } from '@shared/testing/fakeHost';
import { listen } from '@shared/host';
import type { HttpClientConfig } from '@shared/host/http';
import { ApiError, isUnauthorized } from './apiError';
import * as consoleClient from './console';
import * as displayClient from './display';
import { setUnauthorizedHandler } from './unauthorized';

const URL_ME = 'https://api.example.test/auth/me';
const json = (body: unknown, status = 200, extra: Record<string, string> = {}): FakeHttpResponse => ({
  status,
  headers: { 'content-type': 'application/json; charset=utf-8', ...extra },
  body: JSON.stringify(body),
});

let host: FakeHost;
let onUnauthorized: ReturnType<typeof vi.fn<() => void>>;

/** The error a request fails with (the test fails if it succeeds or fails with anything else). */
async function failure(p: Promise<unknown>): Promise<ApiError> {
  const outcome = await p.then(
    () => null,
    (e: unknown) => e,
  );
  expect(outcome).toBeInstanceOf(ApiError);
  return outcome as ApiError;
}

function storeToken(value: unknown) {
  host.store('settings.bin').set('access_token', value);
}
function sentRequests() {
  return host.calls
    .filter((c) => c.command === 'plugin:http|fetch')
    .map((c) => c.args.clientConfig as HttpClientConfig);
}
function lastRequest() {
  const all = sentRequests();
  return all[all.length - 1];
}

beforeEach(() => {
  host = installFakeHost();
  onUnauthorized = vi.fn<() => void>();
  setUnauthorizedHandler(onUnauthorized);
});
afterEach(() => setUnauthorizedHandler(null));

describe('request headers', () => {
  it.each([
    ['no stored token', undefined, undefined, { 'content-type': 'application/json' }],
    ['a stored null', null, undefined, { 'content-type': 'application/json' }],
    ['an empty token', '', undefined, { 'content-type': 'application/json' }],
    ['a token', 'T1', undefined, { 'content-type': 'application/json', authorization: 'Bearer T1' }],
    [
      "the caller's Content-Type in another letter case",
      'T1',
      { 'content-type': 'text/plain' },
      { 'content-type': 'text/plain', authorization: 'Bearer T1' },
    ],
    [
      "the caller's Authorization",
      'T1',
      { AUTHORIZATION: 'Basic x' },
      { 'content-type': 'application/json', authorization: 'Basic x' },
    ],
    ['an extra caller header', '', { 'X-Trace': '7' }, { 'content-type': 'application/json', 'x-trace': '7' }],
  ])('with %s', async (_name, token, headers, expected) => {
    if (token !== undefined) storeToken(token);
    host.http = () => json({});
    await consoleClient.apiRequest(URL_ME, headers ? { headers } : undefined);
    const req = lastRequest();
    expect(Object.fromEntries(req.headers)).toEqual(expected);
    expect(req.method).toBe('GET');
    expect(req.url).toBe(URL_ME);
  });

  it('reads the token afresh on every request', async () => {
    host.http = () => json({});
    storeToken('OLD');
    await consoleClient.api.get(URL_ME);
    storeToken('NEW');
    await consoleClient.api.get(URL_ME);
    host.store('settings.bin').delete('access_token');
    await consoleClient.api.get(URL_ME);
    const auth = sentRequests().map((r) => Object.fromEntries(r.headers).authorization);
    expect(auth).toEqual(['Bearer OLD', 'Bearer NEW', undefined]);
  });
});

describe('verb functions', () => {
  it.each([
    ['get', (u: string) => consoleClient.api.get(u, { method: 'POST', body: 'kept' }), 'GET', 'kept'],
    ['post', (u: string) => consoleClient.api.post(u, { a: 1 }, { method: 'PUT', body: 'x' }), 'POST', '{"a":1}'],
    ['put', (u: string) => consoleClient.api.put(u, [1, 'ñ']), 'PUT', '[1,"ñ"]'],
    ['patch', (u: string) => consoleClient.api.patch(u, null), 'PATCH', 'null'],
    ['delete', (u: string) => consoleClient.api.delete(u), 'DELETE', null],
  ])('%s sets its method and body over the options', async (_name, call, method, body) => {
    host.http = () => json({});
    await call(URL_ME);
    expect(lastRequest()).toMatchObject({ method, url: URL_ME, data: body });
  });
});

describe('successful answers', () => {
  it.each<[string, FakeHttpResponse, unknown]>([
    ['JSON with a character set', json({ id: 3 }), { id: 3 }],
    ['a JSON array', json([1, 2]), [1, 2]],
    ['201 with JSON', json({ ok: true }, 201), { ok: true }],
    ['text/plain (body ignored)', { status: 200, headers: { 'content-type': 'text/plain' }, body: 'hello' }, {}],
    ['no content type', { status: 200, body: '{"a":1}' }, {}],
    [
      'Application/JSON in capitals (case-sensitive test)',
      { status: 200, headers: { 'content-type': 'Application/JSON' }, body: '{"a":1}' },
      {},
    ],
    [
      'JSON with Content-Length 0',
      { status: 200, headers: { 'content-type': 'application/json', 'content-length': '0' }, body: '' },
      {},
    ],
    ['204', { status: 204, headers: { 'content-type': 'application/json' } }, {}],
  ])('%s', async (_name, response, expected) => {
    host.http = () => response;
    await expect(consoleClient.apiRequest(URL_ME)).resolves.toEqual(expected);
  });

  it('passes a JSON parse failure on unchanged', async () => {
    host.http = () => ({ status: 200, headers: { 'content-type': 'application/json' }, body: '{broken' });
    await expect(consoleClient.apiRequest(URL_ME)).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe('failed answers', () => {
  it.each<[string, FakeHttpResponse, string]>([
    ['JSON with a message', json({ message: 'Juego no encontrado' }, 500, {}), 'Juego no encontrado'],
    [
      'JSON without a message',
      { ...json({ error: 'x' }, 500), statusText: 'Internal Server Error' },
      'Error en la solicitud',
    ],
    [
      'JSON with an empty message',
      { ...json({ message: '' }, 400), statusText: 'Bad Request' },
      'Error en la solicitud',
    ],
    [
      'JSON with a non-text message',
      { ...json({ message: 42 }, 400), statusText: 'Bad Request' },
      'Error en la solicitud',
    ],
    ['a JSON text value', { ...json('oops', 500), statusText: 'Internal Server Error' }, 'Error en la solicitud'],
    [
      'HTML with a status text',
      { status: 500, statusText: 'Internal Server Error', body: '<html></html>' },
      'Internal Server Error',
    ],
    ['HTML without a status text', { status: 500, statusText: '', body: '<html></html>' }, 'Error en la solicitud'],
    ['the JSON literal null', { status: 502, statusText: 'Bad Gateway', body: 'null' }, 'Bad Gateway'],
    ['an empty body', { status: 404, statusText: 'Not Found', body: '' }, 'Not Found'],
    [
      'a JSON message on a non-JSON content type',
      { status: 409, statusText: 'Conflict', headers: { 'content-type': 'text/plain' }, body: '{"message":"Ocupado"}' },
      'Ocupado',
    ],
  ])('%s: a failure with its status and the message shown', async (_name, response, message) => {
    host.http = () => response;
    const err = await failure(consoleClient.apiRequest(URL_ME));
    expect([err.kind, err.status, err.message]).toEqual(['failed', response.status, message]);
    expect(isUnauthorized(err)).toBe(false);
    expect(onUnauthorized).not.toHaveBeenCalled();
  });

  it.each([
    ['a transport failure', 'plugin:http|fetch_send', 'error sending request'],
    ['a URL outside the HTTP scope', 'plugin:http|fetch', 'url not allowed on the configured scope'],
  ])('turns %s reported as text into a network failure, "Error desconocido"', async (_name, command, text) => {
    host.failures.set(command, text);
    const err = await failure(consoleClient.apiRequest(URL_ME));
    expect([err.kind, err.status, err.message]).toEqual(['network', undefined, 'Error desconocido']);
  });

  it('lets a settings store failure through unchanged and sends nothing', async () => {
    host.failures.set('plugin:store|load', 'store unavailable');
    await expect(consoleClient.apiRequest(URL_ME)).rejects.toBe('store unavailable');
    expect(sentRequests()).toEqual([]);
  });
});

describe('401 and 403 in the console', () => {
  it.each([
    [401, json({ message: 'Token vencido' }, 401)],
    [403, json({ message: 'Prohibido' }, 403)],
    [403, { status: 403, statusText: 'Forbidden', body: '<html>' }],
  ])('%s ends the session and fails as unauthorized, with the fixed text', async (status, response) => {
    host.http = () => response;
    const err = await failure(consoleClient.apiRequest(URL_ME));
    expect([err.kind, err.status, err.message]).toEqual(['unauthorized', status, 'Sesión expirada o acceso denegado']);
    expect(isUnauthorized(err)).toBe(true);
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });
});

describe('401 and 403 in a display window', () => {
  const LABEL = 'screen_1_VUZA4ZUV_01J0000000000000000000000';

  beforeEach(() => {
    host = installFakeHost(LABEL);
    host.windows.set(LABEL, { url: '/keno/variant_one.html' });
  });

  it.each([401, 403])(
    '%s broadcasts the unauthorized event before closing its own window, once per request',
    async (status) => {
      const heard: unknown[] = [];
      await listen('norvik:unauthorized', (e) => heard.push(e.payload));
      host.http = () => json({ message: 'no' }, status);

      const results = await Promise.allSettled([displayClient.api.get(URL_ME), displayClient.api.get(URL_ME)]);

      for (const r of results) {
        expect(r.status).toBe('rejected');
        const reason = (r as PromiseRejectedResult).reason as ApiError;
        expect(reason).toBeInstanceOf(ApiError);
        expect([reason.kind, reason.status, reason.message]).toEqual([
          'unauthorized',
          status,
          'Sesión expirada o acceso denegado',
        ]);
      }
      const endCalls = host.calls
        .filter((c) => c.command === 'plugin:event|emit' || c.command === 'plugin:window|close')
        .map((c) => [c.command, c.args]);
      const emitted = [
        'plugin:event|emit',
        { event: 'norvik:unauthorized', payload: { error: 'Sesión expirada o acceso denegado' } },
      ];
      const closed = ['plugin:window|close', { label: LABEL }];
      expect(endCalls).toEqual([emitted, closed, emitted, closed]);
      expect(heard).toEqual([
        { error: 'Sesión expirada o acceso denegado' },
        { error: 'Sesión expirada o acceso denegado' },
      ]);
      expect(onUnauthorized).not.toHaveBeenCalled();
    },
  );

  it('does not end the session on other failures', async () => {
    host.http = () => json({ message: 'fallo' }, 500);
    await expect(displayClient.apiRequest(URL_ME)).rejects.toThrow('fallo');
    expect(host.calls.some((c) => c.command === 'plugin:event|emit' || c.command === 'plugin:window|close')).toBe(
      false,
    );
  });
});
