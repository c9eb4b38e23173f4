import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@solidjs/testing-library';
import { api } from '@shared/api/console';
import { CONSOLE_WINDOW } from '@shared/facts';
import { goTo, preloadPages, settle, startConsoleAt, stopConsole } from './testing/consoleFixture';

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
    expect(c.host.calls.filter((x) => x.command === command).map((x) => x.args)).toEqual([{ label: CONSOLE_WINDOW }]);
  });

  describe("the title bar's free surface", () => {
    const commands = (c: Awaited<ReturnType<typeof startConsoleAt>>) =>
      c.host.calls
        .map((x) => x.command)
        .filter((x) => x === 'plugin:window|start_dragging' || x === 'plugin:window|internal_toggle_maximize')
        .map((x) => x.replace('plugin:window|', ''));
    // The page's clock, moved by `press` (ms).
    let clock = 0;
    beforeEach(() => {
      clock = 0;
      vi.spyOn(performance, 'now').mockImplementation(() => clock);
    });
    afterEach(() => vi.restoreAllMocks());
    const press = (el: HTMLElement, x: number, at = clock) => {
      clock = at;
      fireEvent.mouseDown(el, { button: 0, buttons: 1, screenX: x, screenY: 100 });
    };
    const move = (el: HTMLElement, x: number, buttons = 1) =>
      fireEvent.mouseMove(el, { buttons, screenX: x, screenY: 100 });
    const release = (el: HTMLElement, x: number) => fireEvent.mouseUp(el, { button: 0, screenX: x, screenY: 100 });
    /** Clicks at x at each time given (ms). */
    const clicks = (bar: HTMLElement, x: number, ...times: number[]) =>
      times.forEach((t) => (press(bar, x, t), release(bar, x)));

    it.each([
      ['a press alone', (bar: HTMLElement) => press(bar, 10), []],
      ['a press and a move under the start distance', (bar: HTMLElement) => (press(bar, 10), move(bar, 13)), []],
      [
        'a press and a move past it: one move of the window',
        (bar: HTMLElement) => (press(bar, 10), move(bar, 12), move(bar, 14), move(bar, 40)),
        ['start_dragging'],
      ],
      ['a move without the button held', (bar: HTMLElement) => (press(bar, 10), move(bar, 40, 0), move(bar, 80)), []],
      ['a press released, then a move', (bar: HTMLElement) => (press(bar, 10), release(bar, 10), move(bar, 40)), []],
      [
        'a double click: maximisation toggled, no move',
        (bar: HTMLElement) => (clicks(bar, 10, 0, 70), move(bar, 40)),
        ['internal_toggle_maximize'],
      ],
      // However the engine counts them (it may go on 3, 4 or start again at 1).
      [
        'two double clicks in quick succession: toggled twice',
        (bar: HTMLElement) => clicks(bar, 10, 0, 70, 300, 370),
        ['internal_toggle_maximize', 'internal_toggle_maximize'],
      ],
      ['a triple click: toggled once', (bar: HTMLElement) => clicks(bar, 10, 0, 70, 140), ['internal_toggle_maximize']],
      ['two clicks further apart than a double click', (bar: HTMLElement) => clicks(bar, 10, 0, 501), []],
      ['two clicks a few pixels apart', (bar: HTMLElement) => (clicks(bar, 10, 0), clicks(bar, 14, 70)), []],
      [
        'a move of the window, then a click',
        (bar: HTMLElement) => (press(bar, 10, 0), move(bar, 40), release(bar, 40), clicks(bar, 40, 100)),
        ['start_dragging'],
      ],
      [
        'a press on the title text',
        () => (press(screen.getByText('Administrador de juegos V0.1.0'), 10), move(titleBar(), 40)),
        [],
      ],
    ])('%s', async (_name, gesture, expected) => {
      const c = await startConsoleAt('/login');
      gesture(titleBar());
      await settle();
      expect(commands(c)).toEqual(expected);
    });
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

it('a sign-out whose removal of the token cannot be saved says so on the login page', async () => {
  const c = await startConsoleAt('/vexal', (host) => host.store('settings.bin').set('access_token', 'T'));
  c.session.setAuthenticated(true, 'T');
  goTo('/vexal');
  await screen.findByText('SCREEN MANAGER');
  c.host.failures.set('plugin:store|save', 'failed to save the store: cannot write settings.bin: Permission denied');

  fireEvent.click(screen.getByRole('button', { name: 'Cerrar sesión' }));
  await loginShown();
  expect(await screen.findByRole('alert')).toHaveTextContent(
    'No se pudo cerrar la sesión en este equipo: failed to save the store: cannot write settings.bin: Permission denied',
  );
  expect(c.host.calls.filter((x) => x.command === 'plugin:store|save')).toHaveLength(1);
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
