import { describe, it, expect, beforeEach, vi, type Mock } from 'vitest';
import { emit } from '@shared/host';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { UNAUTHORIZED_EVENT } from '@shared/api/messages';
import { CONSOLE_WINDOW } from '@shared/facts';
import { createPanelState } from './panelState';
import { displayLabelPattern, listRegistry, monitor, settle } from '../testing/hostHelpers';

const LABEL = displayLabelPattern(2);

let host: FakeHost;
let registry: ReturnType<typeof listRegistry>;
let logout: Mock<() => Promise<void>>;

beforeEach(() => {
  host = installFakeHost();
  registry = listRegistry();
  logout = vi.fn(async () => undefined);
});

function makePanel() {
  const mon = monitor('RIGHT', 1920, 1280, 1024);
  return createPanelState({ monitor: () => mon, number: () => 2, registry, logout });
}

const screenWindows = () => host.displayLabels();
const creates = () => host.calls.filter((c) => c.command === 'plugin:webview|create_webview_window');

/** A panel projecting VUZA4ZUV on a created window. */
async function projectingPanel() {
  const panel = makePanel();
  panel.choose('VUZA4ZUV');
  panel.start();
  await settle();
  expect(panel.projecting()).toBe(true);
  return panel;
}

describe('panel start', () => {
  it('lists the window as opened on its monitor', async () => {
    const panel = await projectingPanel();
    expect(registry.entries).toEqual([{ label: panel.current()!.label, monitor: 'RIGHT' }]);
  });

  it('opens the display window on its monitor and projects only once the host reports it created', async () => {
    host.autoCreate = false;
    const panel = makePanel();
    panel.choose('VUZA4ZUV');
    panel.start();
    await settle();

    const [label] = screenWindows();
    expect(label).toMatch(LABEL);
    expect(host.windows.get(label)).toEqual({
      label,
      url: '/keno/variant_one.html',
      x: 1920,
      y: 0,
      width: 1280,
      height: 1024,
      decorations: false,
      fullscreen: true,
      focus: true,
    });
    expect(panel.projecting()).toBe(false);
    expect(registry.windows).toEqual([]);

    host.created(label);
    expect(panel.projecting()).toBe(true);
    expect(panel.current()?.label).toBe(label);
    expect(registry.windows).toEqual([label]);
  });

  it('does nothing without a chosen game', async () => {
    const panel = makePanel();
    panel.start();
    await settle();
    expect(creates()).toHaveLength(0);
    expect(panel.projecting()).toBe(false);
  });

  it('stays idle and registers nothing when the host cannot open the window', async () => {
    host.failures.set('plugin:webview|create_webview_window', 'no');
    const panel = makePanel();
    panel.choose('VUZA4ZUV');
    panel.start();
    await settle();
    expect(panel.projecting()).toBe(false);
    expect(panel.chosen().name).toBe('VUZA4ZUV');
    expect(registry.windows).toEqual([]);
  });

  it('registers both windows of two quick starts and tracks the one created last', async () => {
    host.autoCreate = false;
    const panel = makePanel();
    panel.choose('VUZA4ZUV');
    panel.start();
    panel.start();
    await settle();
    const [first, second] = creates().map((c) => (c.args.options as { label: string }).label);
    expect(first).not.toBe(second);

    host.created(second);
    host.created(first);
    expect(panel.current()?.label).toBe(first);
    expect(registry.windows).toEqual([second, first]);

    // The other window going away leaves the panel on the one it tracks.
    host.destroy(second);
    expect(panel.current()?.label).toBe(first);
    expect(registry.windows).toEqual([first]);
  });

  it('asks for the time offset once when made and ignores a failure', async () => {
    host.failures.set('get_time_offset', 'sntp down');
    makePanel();
    await settle();
    expect(host.calls.filter((c) => c.command === 'get_time_offset')).toEqual([
      { window: CONSOLE_WINDOW, command: 'get_time_offset', args: {} },
    ]);
  });
});

describe('panel reload', () => {
  it.each([
    ['before', true],
    ['after', false],
  ])(
    'replaces the window when the old one is destroyed %s the new one becomes current',
    async (_when, destroyedDuringClose) => {
      const panel = await projectingPanel();
      const oldLabel = panel.current()!.label;
      host.commands.set('plugin:window|close', (args) => {
        if (destroyedDuringClose) host.destroy(args.label as string);
        return null;
      });

      await panel.reload();
      if (!destroyedDuringClose) host.destroy(oldLabel);
      await settle();

      const newLabel = panel.current()!.label;
      expect(newLabel).toMatch(LABEL);
      expect(newLabel).not.toBe(oldLabel);
      expect(panel.projecting()).toBe(true);
      expect(panel.chosen().name).toBe('VUZA4ZUV');
      expect(registry.windows).toEqual([newLabel]);
      expect(screenWindows()).toEqual([newLabel]);
      // Focus is left to the host's default on a reload.
      expect(host.windows.get(newLabel)).not.toHaveProperty('focus');
      expect(host.windows.get(newLabel)).toMatchObject({ decorations: false, fullscreen: true, x: 1920 });
    },
  );

  it('stops before opening anything when the host refuses to close the current window', async () => {
    const panel = await projectingPanel();
    const label = panel.current()!.label;
    host.failures.set('plugin:window|close', 'refused');
    await expect(panel.reload()).rejects.toBe('refused');
    await settle();
    expect(creates()).toHaveLength(1);
    expect(panel.current()?.label).toBe(label);
    expect(registry.windows).toEqual([label]);
  });

  it('does nothing once the choice is cleared, while stop still works', async () => {
    const panel = await projectingPanel();
    panel.choose('');
    await panel.reload();
    expect(host.calls.some((c) => c.command === 'plugin:window|close')).toBe(false);
    expect(panel.projecting()).toBe(true);

    panel.stop();
    await settle();
    expect(panel.projecting()).toBe(false);
    expect(screenWindows()).toEqual([]);
  });

  it('keeps a window that failed to open as current and listed', async () => {
    const panel = await projectingPanel();
    host.failures.set('plugin:webview|create_webview_window', 'no');
    await panel.reload();
    await settle();
    const label = panel.current()!.label;
    expect(panel.projecting()).toBe(true);
    expect(registry.windows).toEqual([label]);
    expect(screenWindows()).toEqual([]);
  });
});

describe('panel stop and closed windows', () => {
  it('stop clears the panel at once and closes the window', async () => {
    const panel = await projectingPanel();
    panel.stop();
    expect(panel.projecting()).toBe(false);
    expect(panel.chosen().name).toBe('');
    expect(registry.windows).toEqual([]);
    await settle();
    expect(screenWindows()).toEqual([]);
  });

  it('stop without a window does nothing', async () => {
    const panel = makePanel();
    panel.choose('VUZA4ZUV');
    panel.stop();
    await settle();
    expect(panel.chosen().name).toBe('VUZA4ZUV');
    expect(host.calls.some((c) => c.command === 'plugin:window|close')).toBe(false);
  });

  it('returns to idle when its window is closed from elsewhere (stop-all, the page itself)', async () => {
    const panel = await projectingPanel();
    const label = panel.current()!.label;
    host.destroy(label);
    expect(panel.projecting()).toBe(false);
    expect(panel.chosen().name).toBe('');
    expect(registry.windows).toEqual([]);
  });
});

describe('unauthorized event', () => {
  it('signs the operator out for an event from any display window, once the window is created', async () => {
    host.autoCreate = false;
    const panel = makePanel();
    panel.choose('VUZA4ZUV');
    panel.start();
    await settle();
    await emit(UNAUTHORIZED_EVENT, { error: 'Sesión expirada o acceso denegado' });
    expect(logout).not.toHaveBeenCalled();

    host.created(screenWindows()[0]);
    await settle();
    await emit(UNAUTHORIZED_EVENT, { error: 'Sesión expirada o acceso denegado' });
    await settle();
    expect(logout).toHaveBeenCalledTimes(1);

    // The subscription outlives the window.
    panel.stop();
    await settle();
    await emit(UNAUTHORIZED_EVENT, { error: 'Sesión expirada o acceso denegado' });
    await settle();
    expect(logout).toHaveBeenCalledTimes(2);
  });

  it('swallows a failing sign-out', async () => {
    logout.mockRejectedValue(new Error('store'));
    await projectingPanel();
    await emit(UNAUTHORIZED_EVENT, {});
    await settle();
    expect(logout).toHaveBeenCalledTimes(1);
  });
});

describe('panel adopting the window listed on its monitor', () => {
  /** Opened by an earlier panel of monitor RIGHT (number 3 then), still open and listed. */
  const EARLIER = 'screen_3_VUZA4ZUV_01J00000000000000000000000';

  /** The earlier window open in the host and listed, with other entries before it. */
  function listed(label = EARLIER, others: Array<[string, string]> = []) {
    for (const [l, m] of others) registry.append(l, m);
    host.windows.set(label, { url: '/keno/variant_one.html' });
    registry.append(label, 'RIGHT');
  }

  const closeRequests = () => host.calls.filter((c) => c.command === 'plugin:window|close').map((c) => c.args.label);
  const state = (panel: ReturnType<typeof makePanel>) => ({
    current: panel.current()?.label ?? null,
    chosen: panel.chosen().name,
  });

  it.each([
    ['the listed window and its game', EARLIER, [], { current: EARLIER, chosen: 'VUZA4ZUV' }],
    [
      'the last window listed on its monitor, not another monitor’s',
      EARLIER,
      [
        ['screen_3_VUZA4ZUV_01H00000000000000000000000', 'RIGHT'],
        ['screen_1_VUZA4ZUV_01K00000000000000000000000', 'LEFT'],
      ],
      { current: EARLIER, chosen: 'VUZA4ZUV' },
    ],
    [
      'a window whose game is not in the catalogue, with no game',
      'screen_3_OTHER_01J00000000000000000000000',
      [],
      { current: 'screen_3_OTHER_01J00000000000000000000000', chosen: '' },
    ],
  ] as Array<[string, string, Array<[string, string]>, { current: string | null; chosen: string }]>)(
    'takes %s',
    async (_case, label, others, expected) => {
      listed(label, others);
      const panel = makePanel();
      expect(state(panel)).toEqual(expected);
      expect(panel.projecting()).toBe(expected.current !== null);
      await settle();
      expect(state(panel)).toEqual(expected);
      expect(creates()).toHaveLength(0);
      expect(registry.windows).toEqual([...others.map(([l]) => l), label]);
    },
  );

  it('stays idle when only another monitor has a window listed', async () => {
    host.windows.set('screen_1_VUZA4ZUV_01K00000000000000000000000', {});
    registry.append('screen_1_VUZA4ZUV_01K00000000000000000000000', 'LEFT');
    const panel = makePanel();
    await settle();
    expect(panel.projecting()).toBe(false);
  });

  // A window found parked as the console page started, handed back by the registry once the
  // host has put it on this panel's monitor again: before the operator did anything, or after
  // the operator started a display there.
  it.each([
    ['before any start: the panel takes it', false, { current: EARLIER, chosen: 'VUZA4ZUV' }, []],
    ['after a start: it is closed, the started one stays', true, null, [EARLIER]],
  ])('a window taken back %s', async (_case, started, expected, closed) => {
    host.windows.set(EARLIER, { url: '/keno/variant_one.html' });
    let handBack!: (label: string) => void;
    registry.takeBack = (name: string) =>
      new Promise<string | undefined>((resolve) => {
        expect(name).toBe('RIGHT');
        handBack = (label) => {
          registry.append(label, name);
          resolve(label);
        };
      });
    const panel = makePanel();
    expect(panel.projecting()).toBe(false);
    if (started) {
      panel.choose('VUZA4ZUV');
      panel.start();
      await settle();
    }
    const mine = panel.current()?.label;
    handBack(EARLIER);
    await settle();
    expect(state(panel)).toEqual(expected ?? { current: mine, chosen: 'VUZA4ZUV' });
    expect(closeRequests()).toEqual(closed);
    expect(registry.windows).toEqual(started ? [mine] : [EARLIER]);
  });

  // When the window closes relative to the adopting panel: right after the panel is made
  // (before its subscription is in place) or later; with the label still listed, or already
  // deleted by the earlier panel's own subscription.
  it.each([
    ['before the subscription is in place, still listed', 'now', false],
    ['before the subscription is in place, already unlisted', 'now', true],
    ['later, still listed', 'later', false],
    ['later, already unlisted', 'later', true],
  ])('returns to idle and unlists the window when it closes %s', async (_case, when, unlistedFirst) => {
    listed();
    const panel = makePanel();
    if (when === 'later') await settle();
    expect(panel.projecting()).toBe(true);
    if (unlistedFirst) registry.delete(EARLIER);
    host.destroy(EARLIER);
    await settle();
    expect(state(panel)).toEqual({ current: null, chosen: '' });
    expect(registry.windows).toEqual([]);
  });

  it('stop closes the adopted window and returns to idle at once', async () => {
    listed();
    const panel = makePanel();
    await settle();
    panel.stop();
    expect(state(panel)).toEqual({ current: null, chosen: '' });
    expect(registry.windows).toEqual([]);
    await settle();
    expect(closeRequests()).toEqual([EARLIER]);
    expect(screenWindows()).toEqual([]);
  });

  it('reload replaces the adopted window with one of its own on its monitor', async () => {
    listed();
    const panel = makePanel();
    await settle();
    await panel.reload();
    await settle();
    const label = panel.current()!.label;
    expect(label).toMatch(LABEL);
    expect(closeRequests()).toEqual([EARLIER]);
    expect(screenWindows()).toEqual([label]);
    expect(host.windows.get(label)).toMatchObject({ url: '/keno/variant_one.html', x: 1920, width: 1280 });
    expect(registry.entries).toEqual([{ label, monitor: 'RIGHT' }]);
    expect(state(panel)).toEqual({ current: label, chosen: 'VUZA4ZUV' });
  });

  it('reload does nothing on an adopted window without a game, while stop still works', async () => {
    listed('screen_3_OTHER_01J00000000000000000000000');
    const panel = makePanel();
    await settle();
    await panel.reload();
    expect(closeRequests()).toEqual([]);
    panel.stop();
    await settle();
    expect(closeRequests()).toEqual(['screen_3_OTHER_01J00000000000000000000000']);
    expect(panel.projecting()).toBe(false);
  });
});
