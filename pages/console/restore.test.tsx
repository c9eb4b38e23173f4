// The console after a restart with displays recorded: the stored token checked, the screen
// manager shown, the countdown, and the displays started again on their monitors.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@solidjs/testing-library';
import type { FakeHost, FakeHttpHandler } from '@shared/testing/fakeHost';
import { UNAUTHORIZED_EVENT } from '@shared/api/messages';
import { displayLabelPattern, monitor } from './testing/hostHelpers';
import { preloadPages, startConsoleAt, stopConsole, type StartedConsole } from './testing/consoleFixture';

const UI_TIMEOUT = 30_000;
const TWO = [
  { monitor: 'DUMMY0', game: 'VUZA4ZUV' },
  { monitor: 'RIGHT', game: 'VUZA4ZUV' },
];

beforeAll(async () => {
  await preloadPages();
  await import('./screenManager/ScreenManagerPage');
}, 60_000);
afterEach(() => {
  stopConsole();
  vi.useRealTimers();
});

const accepts: FakeHttpHandler = (req) =>
  req.url.endsWith('/auth/me') && req.headers.authorization === 'Bearer T'
    ? { status: 200, headers: { 'content-type': 'application/json' }, body: '{"username":"cajero"}' }
    : { status: 401, body: '' };

/** The console started after a run that left `displays` (and the token "T" unless told). */
async function restart(displays: unknown, prepare: (host: FakeHost) => void = () => undefined) {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  return startConsoleAt('/', (host) => {
    host.monitors = [monitor('DUMMY0', 0), monitor('RIGHT', 1920, 1280, 1024)];
    host.store('settings.bin').set('access_token', 'T');
    host.store('settings.bin').set('displays', displays);
    host.http = accepts;
    prepare(host);
  });
}

const notice = () => screen.queryByRole('status')?.textContent ?? null;
const screenWindows = (c: StartedConsole) => c.host.displayLabels().map((l) => [l, c.host.windows.get(l)!] as const);
const stored = (c: StartedConsole) => Object.fromEntries(c.host.store('settings.bin'));
const loginShown = () => screen.findByRole('button', { name: 'Iniciar Sesión' }, { timeout: 10_000 });

describe('restore after a restart', { timeout: UI_TIMEOUT }, () => {
  it('goes on signed in, counts down, then starts both displays full screen on their monitors', async () => {
    const c = await restart(TWO);
    await waitFor(() => expect(notice()).toBe('Restaurando 2 pantallas en 5 sCancelar'), { timeout: 10_000 });
    expect(window.location.pathname).toBe('/vexal');
    expect(c.session.isAuthenticated).toBe(true);
    expect(screenWindows(c)).toEqual([]);

    await vi.advanceTimersByTimeAsync(5000);
    await waitFor(() => expect(screenWindows(c)).toHaveLength(2));
    const [[left, l], [right, r]] = screenWindows(c).sort(([a], [b]) => a.localeCompare(b));
    expect(left).toMatch(displayLabelPattern(1));
    expect(right).toMatch(displayLabelPattern(2));
    const fullScreen = { url: '/keno/variant_one.html', y: 0, decorations: false, fullscreen: true, focus: true };
    expect(l).toMatchObject({ ...fullScreen, x: 0, width: 1920, height: 1080 });
    expect(r).toMatchObject({ ...fullScreen, x: 1920, width: 1280, height: 1024 });
    await waitFor(() => expect(screen.getAllByText(/\(proyectando\)$/)).toHaveLength(2));
    expect(notice()).toBeNull();
    expect(c.registry.entries.map((e) => e.monitor).sort()).toEqual(['DUMMY0', 'RIGHT']);
    expect(stored(c).displays).toEqual(TWO);
  });

  it('a console page started again while its displays run takes them back and opens none twice', async () => {
    // The page's renderer ended and the host reloaded it: the windows it had opened run on.
    const running = {
      screen_1_VUZA4ZUV_01JTEST0000000000000000001: { url: '/keno/variant_one.html', x: 0, y: 0 },
      screen_2_VUZA4ZUV_01JTEST0000000000000000002: { url: '/keno/variant_one.html', x: 1920, y: 0 },
    };
    const c = await restart(TWO, (host) => {
      for (const [label, options] of Object.entries(running)) host.windows.set(label, options);
    });
    await waitFor(() => expect(screen.getAllByText(/\(proyectando\)$/)).toHaveLength(2), { timeout: 10_000 });
    await vi.advanceTimersByTimeAsync(6000);
    expect(
      screenWindows(c)
        .map(([l]) => l)
        .sort(),
    ).toEqual(Object.keys(running));
    expect(c.host.calls.filter((x) => x.command === 'plugin:webview|create_webview_window')).toEqual([]);
    expect(c.registry.entries.map((e) => e.monitor).sort()).toEqual(['DUMMY0', 'RIGHT']);
    expect(stored(c).displays).toEqual(TWO);
    // And the console can stop them.
    fireEvent.click(screen.getByRole('button', { name: 'Detener todo' }));
    await waitFor(() => expect(screenWindows(c)).toEqual([]));
  });

  it('a console page started again signs out when a display it found is refused', async () => {
    const c = await restart(TWO, (host) => {
      host.windows.set('screen_1_VUZA4ZUV_01JTEST0000000000000000001', { url: '/keno/variant_one.html', x: 0, y: 0 });
    });
    await waitFor(() => expect(screen.getAllByText(/\(proyectando\)$/)).toHaveLength(1), { timeout: 10_000 });
    // The display's request was answered 401: it broadcasts the event (and closes itself).
    c.host.deliver(UNAUTHORIZED_EVENT, { error: 'Sesión expirada o acceso denegado' }, null);
    await loginShown();
    expect(stored(c).access_token).toBeUndefined();
  });

  it('skips a monitor that is gone, says so, and the record then holds what runs', async () => {
    const c = await restart(TWO, (host) => (host.monitors = [monitor('DUMMY0', 0)]));
    await waitFor(() => expect(notice()).toContain('Restaurando 2 pantallas'), { timeout: 10_000 });
    await vi.advanceTimersByTimeAsync(5000);
    await waitFor(() => expect(notice()).toBe('Monitor RIGHT no conectado: VUZA4ZUV no se restauróAceptar'));
    expect(screenWindows(c).map(([, o]) => o.x)).toEqual([0]);
    await waitFor(() => expect(stored(c).displays).toEqual([TWO[0]]));
    fireEvent.click(screen.getByRole('button', { name: 'Aceptar' }));
    expect(notice()).toBeNull();
  });

  it('cancel in the countdown starts nothing and clears the record; the session goes on', async () => {
    const c = await restart(TWO);
    await waitFor(() => expect(notice()).toContain('Restaurando'), { timeout: 10_000 });
    await vi.advanceTimersByTimeAsync(2000);
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(screenWindows(c)).toEqual([]);
    expect(stored(c)).toEqual({ access_token: 'T' });
    expect(window.location.pathname).toBe('/vexal');
  });

  it('waits on the login page while the server is down, then goes on when it answers', async () => {
    let up = false;
    const c = await restart(TWO, (host) => {
      host.http = (req) => (up ? accepts(req) : Promise.reject('connection refused'));
    });
    await loginShown();
    await waitFor(() => expect(notice()).toBe('Esperando al servidor para restaurar 2 pantallas...Cancelar'));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(c.session.isAuthenticated).toBe(false);
    up = true;
    await vi.advanceTimersByTimeAsync(5000);
    await waitFor(() => expect(notice()).toContain('Restaurando 2 pantallas'), { timeout: 10_000 });
    await vi.advanceTimersByTimeAsync(5000);
    await waitFor(() => expect(screenWindows(c)).toHaveLength(2));
  });

  it.each<[string, unknown, string | null, Record<string, unknown>]>([
    ['a refused token: signed out, token and record removed', TWO, 'EXPIRED', {}],
    [
      'an unreadable record: ignored and left as it is',
      { DUMMY0: 'VUZA4ZUV' },
      'T',
      { displays: { DUMMY0: 'VUZA4ZUV' } },
    ],
    ['no token: the record waits for a sign-in', TWO, null, { displays: TWO }],
  ])('%s', async (_, displays, token, left) => {
    const c = await restart(displays, (host) => {
      if (token === null) host.store('settings.bin').delete('access_token');
      else host.store('settings.bin').set('access_token', token);
    });
    await loginShown();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(window.location.pathname).toBe('/login');
    expect(notice()).toBeNull();
    expect(screenWindows(c)).toEqual([]);
    const { access_token: _token, ...rest } = stored(c);
    expect(rest).toEqual(left);
    expect(_token).toBe(token === 'EXPIRED' ? undefined : (token ?? undefined));
  });

  it('a sign-out after the restore removes the record with the token', async () => {
    const c = await restart(TWO);
    await waitFor(() => expect(notice()).toContain('Restaurando'), { timeout: 10_000 });
    await vi.advanceTimersByTimeAsync(5000);
    await waitFor(() => expect(c.registry.windows).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: 'Cerrar sesión' }));
    await loginShown();
    await vi.advanceTimersByTimeAsync(1000);
    expect(stored(c)).toEqual({});
    expect(screenWindows(c)).toEqual([]);
  });
});
