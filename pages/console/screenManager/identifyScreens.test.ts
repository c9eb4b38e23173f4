import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { identifyScreens } from './identifyScreens';
import { monitor } from '../testing/hostHelpers';

let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  host.monitors = [monitor('DUMMY0', 0, 1920, 1080), monitor('RIGHT', 1920, 1280, 1024)];
});
afterEach(() => vi.useRealTimers());

const identificationWindows = () => [...host.windows.keys()].filter((l) => l.startsWith('monitor_'));
const count = (command: string) => host.calls.filter((c) => c.command === command).length;

describe('identifyScreens', () => {
  it('opens one numbered full-screen window per monitor and closes each after 5 seconds', async () => {
    await identifyScreens();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.windows.get('monitor_1')).toEqual({
      label: 'monitor_1',
      url: '/screens/monitor.html?index=1',
      x: 0,
      y: 0,
      width: 1920,
      height: 1080,
      alwaysOnTop: true,
      fullscreen: true,
      focus: true,
    });
    expect(host.windows.get('monitor_2')).toMatchObject({
      url: '/screens/monitor.html?index=2',
      x: 1920,
      width: 1280,
      height: 1024,
    });

    await vi.advanceTimersByTimeAsync(4990);
    expect(identificationWindows()).toEqual(['monitor_1', 'monitor_2']);
    await vi.advanceTimersByTimeAsync(20);
    expect(identificationWindows()).toEqual([]);
  });

  it('asks the host for a fresh monitor list on every press', async () => {
    await identifyScreens();
    host.monitors = [monitor('ONLY')];
    await vi.advanceTimersByTimeAsync(6000);
    await identifyScreens();
    await vi.advanceTimersByTimeAsync(0);
    expect(count('plugin:window|available_monitors')).toBe(2);
    expect(identificationWindows()).toEqual(['monitor_1']);
  });

  it('opens nothing more on a second press while its windows are open; they close at their own time', async () => {
    await identifyScreens();
    await vi.advanceTimersByTimeAsync(3000);
    await expect(identifyScreens()).resolves.toBeUndefined();
    await vi.advanceTimersByTimeAsync(0);
    expect(identificationWindows()).toEqual(['monitor_1', 'monitor_2']);

    await vi.advanceTimersByTimeAsync(2010);
    expect(identificationWindows()).toEqual([]);

    // A press after they closed opens them again; the refused press's timers (due at 8 s)
    // do not cut these short.
    await identifyScreens();
    await vi.advanceTimersByTimeAsync(4000);
    expect(identificationWindows()).toEqual(['monitor_1', 'monitor_2']);
    await vi.advanceTimersByTimeAsync(1010);
    expect(identificationWindows()).toEqual([]);
  });

  it('opens nothing when the monitors cannot be listed', async () => {
    host.failures.set('plugin:window|available_monitors', 'no');
    await expect(identifyScreens()).resolves.toBeUndefined();
    await vi.advanceTimersByTimeAsync(6000);
    expect(count('plugin:webview|create_webview_window')).toBe(0);
  });

  it('ignores a window that is already gone when its time is up', async () => {
    await identifyScreens();
    await vi.advanceTimersByTimeAsync(0);
    host.destroy('monitor_1');
    host.failures.set('plugin:window|close', 'no such window');
    await vi.advanceTimersByTimeAsync(5000);
    expect(count('plugin:window|close')).toBe(2);
  });
});
