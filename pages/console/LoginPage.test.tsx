import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@solidjs/testing-library';
import type { FakeHost, FakeHttpHandler, FakeHttpRequest } from '@shared/testing/fakeHost';
import { preloadPages, settle, startConsoleAt, stopConsole } from './testing/consoleFixture';

vi.mock('./screenManager/ScreenManagerPage', () => ({ default: () => <p>SCREEN MANAGER</p> }));

beforeAll(preloadPages, 30_000);
afterEach(stopConsole);

const answer = (body: string) => ({ status: 200, headers: { 'content-type': 'application/json' }, body });
const ok =
  (body: string): FakeHttpHandler =>
  () =>
    answer(body);
const submit = () => screen.getByRole('button', { name: /Iniciar Sesión|Procesando\.\.\./ });
const logins = (host: FakeHost) => host.calls.filter((c) => c.command === 'plugin:http|fetch');

async function openLogin(http: FakeHttpHandler) {
  const c = await startConsoleAt('/login', (host) => {
    host.store('settings.bin').set('access_token', 'OLD');
    host.http = http;
  });
  await screen.findByRole('button', { name: 'Iniciar Sesión' });
  return c;
}

function type(label: string, value: string) {
  fireEvent.input(screen.getByLabelText(label), { target: { value } });
}

describe('sign-in', () => {
  it('with a token: stores it, signs in and opens the screen manager', async () => {
    let sent: FakeHttpRequest | undefined;
    const c = await openLogin((req) => {
      sent = { ...req };
      return answer('{"access_token":"NEW"}');
    });
    type('Usuario', ' caja1 ');
    type('Contraseña', 'clave');
    fireEvent.click(submit());

    expect(await screen.findByText('SCREEN MANAGER')).toBeInTheDocument();
    expect(sent?.body).toBe('{"username":" caja1 ","password":"clave"}');
    expect(c.host.store('settings.bin').get('access_token')).toBe('NEW');
    expect([c.session.isAuthenticated, c.session.token]).toEqual([true, 'NEW']);
    await waitFor(() => expect(window.location.pathname).toBe('/vexal'));
  });

  it.each([
    ['an empty token', '{"access_token":""}', ''],
    ['a null token', '{"access_token":null}', null],
  ])('with %s: stores it and stays, with no message', async (_name, body, stored) => {
    const c = await openLogin(ok(body));
    fireEvent.click(submit());
    await waitFor(() => expect(logins(c.host)).toHaveLength(1));
    await settle(10);
    expect(submit()).toHaveTextContent('Iniciar Sesión');
    expect(c.host.store('settings.bin').get('access_token')).toBe(stored);
    expect(c.session.isAuthenticated).toBe(false);
    expect(screen.queryByText('Credenciales Invalidas.')).toBeNull();
    expect(window.location.pathname).toBe('/login');
  });

  it.each<[string, (host: FakeHost) => void]>([
    [
      'an answer without a token',
      (host) =>
        (host.http = () => ({
          status: 401,
          headers: { 'content-type': 'application/json' },
          body: '{"message":"Unauthorized"}',
        })),
    ],
    ['no connection', (host) => host.failures.set('plugin:http|fetch_send', 'error sending request')],
    ['an answer that is not JSON', (host) => (host.http = () => ({ status: 502, body: '<html>' }))],
  ])('with %s: shows "Credenciales Invalidas." until the page is left', async (_name, fail) => {
    const c = await openLogin(ok('{}'));
    fail(c.host);
    fireEvent.click(submit());
    expect(await screen.findByText('Credenciales Invalidas.')).toBeInTheDocument();
    expect(submit()).toHaveTextContent('Iniciar Sesión');
    expect(c.host.store('settings.bin').get('access_token')).toBe('OLD');

    // A later attempt without a token leaves the message in place.
    c.host.failures.clear();
    c.host.http = ok('{"access_token":""}');
    fireEvent.click(submit());
    await waitFor(() => expect(c.host.store('settings.bin').get('access_token')).toBe(''));
    await settle(10);
    expect(screen.getByText('Credenciales Invalidas.')).toBeInTheDocument();

    // A successful one leaves the page.
    c.host.http = ok('{"access_token":"T2"}');
    fireEvent.click(submit());
    expect(await screen.findByText('SCREEN MANAGER')).toBeInTheDocument();
    expect(screen.queryByText('Credenciales Invalidas.')).toBeNull();
  });

  it('reads "Procesando..." while busy and stays enabled', async () => {
    let release!: () => void;
    const c = await openLogin(() => new Promise((r) => (release = () => r(answer('{"message":"x"}')))));
    fireEvent.click(submit());
    await waitFor(() => expect(submit()).toHaveTextContent('Procesando...'));
    expect(submit()).toBeEnabled();
    await waitFor(() => expect(logins(c.host)).toHaveLength(1));
    release();
    expect(await screen.findByText('Credenciales Invalidas.')).toBeInTheDocument();
    expect(submit()).toHaveTextContent('Iniciar Sesión');
  });
});

describe('form behaviour', () => {
  it('does not sign in on Enter', async () => {
    const c = await openLogin(ok('{"access_token":"NEW"}'));
    type('Usuario', 'u');
    for (const label of ['Usuario', 'Contraseña']) {
      fireEvent.keyDown(screen.getByLabelText(label), { key: 'Enter', code: 'Enter' });
    }
    await settle(10);
    expect(logins(c.host)).toHaveLength(0);
    expect(document.querySelector('form')).toBeNull();
  });

  it('switches the password between masked and shown', async () => {
    await openLogin(ok('{}'));
    const field = screen.getByLabelText('Contraseña');
    expect(field).toHaveAttribute('type', 'password');
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar contraseña' }));
    expect(field).toHaveAttribute('type', 'text');
    fireEvent.click(screen.getByRole('button', { name: 'Ocultar contraseña' }));
    expect(field).toHaveAttribute('type', 'password');
  });

  it('shows the logo and the field texts', async () => {
    await openLogin(ok('{}'));
    expect(screen.getByAltText('logo norvik').getAttribute('src')).toMatch(/norvik_logo\.svg/);
    expect(screen.getByLabelText('Usuario')).toHaveAttribute('placeholder', 'Digite aqui su usuario');
    expect(screen.getByLabelText('Contraseña')).toHaveAttribute('placeholder', 'Digite aqui su contraseña');
  });
});
