import { describe, it, expect, beforeEach, afterEach } from 'vitest';
import { cleanup, fireEvent, screen, within } from '@solidjs/testing-library';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import ScreenManagerPage from './ScreenManagerPage';
import { consoleContexts, renderInConsole, type ConsoleContexts } from '../testing/renderInConsole';
import { monitor, settle } from '../testing/hostHelpers';
import { pickGame } from '../testing/pickGame';

// The first opening of the select is slow in jsdom on a busy machine.
const UI_TIMEOUT = 20_000;

let host: FakeHost;
let ctx: ConsoleContexts;

beforeEach(async () => {
  host = installFakeHost();
  host.monitors = [monitor('A', 0), monitor('B', 1920)];
  ctx = await consoleContexts();
  renderInConsole(() => <ScreenManagerPage />, ctx);
  await settle();
});
afterEach(() => {
  cleanup();
  ctx.queryClient.clear();
});

const button = (name: string) => screen.getByText(name, { selector: 'button' });
const screenWindows = () => host.displayLabels();

async function startOnFirstPanel() {
  const panel = document.querySelector<HTMLElement>('section[data-monitor="A"]')!;
  await pickGame(panel);
  fireEvent.click(within(panel).getByTitle('reset'));
  await settle();
}

describe('ScreenManagerPage footer', { timeout: UI_TIMEOUT }, () => {
  it('"Detener todo" is enabled only while display windows are listed and closes them all', async () => {
    expect(button('Detener todo')).toBeDisabled();
    await startOnFirstPanel();
    expect(screenWindows()).toHaveLength(1);
    expect(button('Detener todo')).toBeEnabled();
    expect(screen.getByText('pantalla 1 (proyectando)')).toBeInTheDocument();

    fireEvent.click(button('Detener todo'));
    expect(button('Detener todo')).toBeDisabled();
    await settle();
    expect(screenWindows()).toEqual([]);
    expect(ctx.registry.windows).toEqual([]);
    expect(screen.getByText('pantalla 1')).toBeInTheDocument();
  });

  it('"Iniciar todo" asks the host for nothing', async () => {
    const before = host.calls.length;
    fireEvent.click(button('Iniciar todo'));
    await settle();
    expect(host.calls.length).toBe(before);
  });

  it('"Identificar pantallas" shows each monitor its number from a fresh list', async () => {
    const fetches = () => host.calls.filter((c) => c.command === 'plugin:window|available_monitors').length;
    const before = fetches();
    fireEvent.click(button('Identificar pantallas'));
    await settle();
    expect(fetches()).toBe(before + 1);
    expect(host.windows.get('monitor_1')).toMatchObject({ url: '/screens/monitor.html?index=1', x: 0 });
    expect(host.windows.get('monitor_2')).toMatchObject({ url: '/screens/monitor.html?index=2', x: 1920 });
    expect(ctx.registry.windows).toEqual([]);
  });
});
