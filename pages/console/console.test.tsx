import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@solidjs/testing-library';
import { api } from '@shared/api/console';
import { goTo, preloadPages, settle, startConsoleAt, stopConsole } from './consoleFixture';

vi.mock('./screenManager/ScreenManagerPage', () => ({ default: () => <p>SCREEN MANAGER</p> }));

beforeAll(preloadPages, 30_000);
afterEach(stopConsole);

const titleBar = () => document.querySelector('header[data-drag-region]') as HTMLElement;
const content = () => document.querySelector('main') as HTMLElement;
const buttonLabels = () =>
  within(titleBar())
    .queryAllByRole('button')
    .map((b) => b.getAttribute('aria-label'));
const loginShown = () => screen.findByRole('button', { name: 'Iniciar Sesión' });

describe('start-up', () => {
  it('renders nothing when the settings store cannot be opened', async () => {
    await expect(startConsoleAt('/', (host) => host.failures.set('plugin:store|load', 'no store'))).rejects.toBe(
      'no store',
    );
    expect(document.body.textContent).toBe('');
  });

  it('opens at "/" signed out: title, minimize and close only, and the login page', async () => {
    await startConsoleAt('/', (host) => host.store('settings.bin').set('access_token', 'FROM_LAST_RUN'));
    await loginShown();
    await waitFor(() => expect(window.location.pathname).toBe('/login'));
    expect(within(titleBar()).getByText('Administrador de juegos V0.1.0')).toBeInTheDocument();
    expect(buttonLabels()).toEqual(['Minimizar', 'Cerrar']);
  });
});

describe('routes', () => {
  it.each([
    ['/nope', false],
    ['/vexal/extra', true],
    ['/login/x', false],
  ])('%s shows NOT FOUND under the title bar (signed in: %s)', async (path, signedIn) => {
    const c = await startConsoleAt(path);
    if (signedIn) c.session.setAuthenticated(true, 'T');
    await waitFor(() => expect(content()).toHaveTextContent(/^NOT FOUND$/));
    expect(titleBar()).toBeInTheDocument();
  });

  it('sends a signed-out visit of /vexal to the login page', async () => {
    await startConsoleAt('/vexal');
    await loginShown();
    await waitFor(() => expect(window.location.pathname).toBe('/login'));
    expect(screen.queryByText('SCREEN MANAGER')).toBeNull();
  });

  it('shows the screen manager at /vexal once signed in', async () => {
    const c = await startConsoleAt('/login');
    c.session.setAuthenticated(true, 'T');
    goTo('/vexal');
    expect(await screen.findByText('SCREEN MANAGER')).toBeInTheDocument();
  });
});

describe('title bar', () => {
  it('shows sign-out and settings only while signed in; settings does nothing', async () => {
    const c = await startConsoleAt('/login');
    c.session.setAuthenticated(true, 'T');
    await waitFor(() => expect(buttonLabels()).toEqual(['Cerrar sesión', 'Configuración', 'Minimizar', 'Cerrar']));
    const before = c.host.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'Configuración' }));
    await settle();
    expect(c.host.calls.length).toBe(before);
  });

  it.each([
    ['Minimizar', 'plugin:window|minimize'],
    ['Cerrar', 'plugin:window|close'],
  ])('%s asks the host about the main window', async (name, command) => {
    const c = await startConsoleAt('/login');
    fireEvent.click(screen.getByRole('button', { name }));
    await settle();
    expect(c.host.calls.filter((x) => x.command === command).map((x) => x.args)).toEqual([{ label: 'main' }]);
  });

  it('drags the window from its free surface only', async () => {
    const c = await startConsoleAt('/login');
    const drags = () => c.host.calls.filter((x) => x.command === 'plugin:window|start_dragging').length;
    fireEvent.mouseDown(screen.getByText('Administrador de juegos V0.1.0'), { button: 0 });
    expect(drags()).toBe(0);
    fireEvent.mouseDown(titleBar(), { button: 0, detail: 1 });
    expect(drags()).toBe(1);
  });

  it('sign-out closes the display windows while the token is being removed, then shows the login page', async () => {
    const c = await startConsoleAt('/vexal', (host) => {
      host.store('settings.bin').set('access_token', 'T');
      host.windows.set('screen_1_A', {});
      host.windows.set('screen_2_B', {});
    });
    c.session.setAuthenticated(true, 'T');
    goTo('/vexal');
    c.registry.append('screen_1_A', 'DUMMY0');
    c.registry.append('screen_2_B', 'DUMMY1');
    await screen.findByText('SCREEN MANAGER');
    let release!: () => void;
    c.host.commands.set('plugin:store|delete', async (args) => {
      await new Promise<void>((r) => (release = r));
      return c.host.store('settings.bin').delete(args.key as string);
    });

    fireEvent.click(screen.getByRole('button', { name: 'Cerrar sesión' }));
    expect([...c.registry.windows]).toEqual([]);
    await settle(5);
    const closed = c.host.calls.filter((x) => x.command === 'plugin:window|close').map((x) => x.args.label);
    expect(closed).toEqual(['screen_1_A', 'screen_2_B']);
    expect(c.session.isAuthenticated).toBe(true);

    release();
    await loginShown();
    await waitFor(() => expect(window.location.pathname).toBe('/login'));
    expect(c.host.store('settings.bin').has('access_token')).toBe(false);
    expect(buttonLabels()).toEqual(['Minimizar', 'Cerrar']);
  });
});

it('signs out when a console request is answered 401', async () => {
  const c = await startConsoleAt('/vexal', (host) => {
    host.http = () => ({ status: 401, body: '' });
  });
  c.session.setAuthenticated(true, 'T');
  goTo('/vexal');
  await screen.findByText('SCREEN MANAGER');
  await expect(api.get('https://api.example.test/auth/me')).rejects.toThrow('Sesión expirada o acceso denegado');
  await loginShown();
  expect(c.session.isAuthenticated).toBe(false);
});
