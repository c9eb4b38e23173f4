import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import { Suspense } from 'solid-js';
import { cleanup, fireEvent, screen } from '@solidjs/testing-library';
import { installFakeHost, type FakeHost } from '@shared/host/fake';
import { MonitorCarousel } from './MonitorCarousel';
import { consoleKeys } from './monitorsQuery';
import { consoleContexts, renderInConsole, type ConsoleContexts } from './testing/renderInConsole';
import { monitor, settle } from './testing/hostHelpers';
import { pickGame } from './testing/pickGame';

// The first opening of the select is slow in jsdom on a busy machine.
const UI_TIMEOUT = 20_000;

let host: FakeHost;
let ctx: ConsoleContexts;

beforeEach(async () => {
  host = installFakeHost('main');
  ctx = await consoleContexts();
});
afterEach(() => {
  cleanup();
  ctx.queryClient.clear();
  vi.useRealTimers();
});

const THREE = [monitor('A', 0), monitor('B', 1920), monitor('C', 3840)];

async function renderCarousel() {
  const r = renderInConsole(() => <MonitorCarousel />, ctx);
  await settle();
  return r;
}

const counter = () => screen.getByText(/^\d+\/\d+$/).textContent;
const panelOf = (name: string) => document.querySelector<HTMLElement>(`section[data-monitor="${name}"]`)!;
/** Names of the monitors whose panel is displayed. */
const shown = () =>
  [...document.querySelectorAll<HTMLElement>('section[data-monitor]')]
    .filter((s) => s.style.display !== 'none')
    .map((s) => s.dataset.monitor);
const monitorFetches = () => host.calls.filter((c) => c.command === 'plugin:window|available_monitors').length;

describe('MonitorCarousel paging', { timeout: UI_TIMEOUT }, () => {
  it.each([
    ['three monitors, forward', THREE, ['next', 'next', 'next'], ['2/3', '3/3', '1/3']],
    ['three monitors, backward', THREE, ['prev', 'prev', 'prev'], ['3/3', '2/3', '1/3']],
    ['one monitor', [monitor('A')], ['next', 'prev'], ['1/1', '1/1']],
    ['no monitors', [], ['next', 'prev'], ['1/0', '1/0']],
  ])('%s', async (_case, monitors, presses, counters) => {
    host.monitors = monitors;
    await renderCarousel();
    for (let i = 0; i < presses.length; i++) {
      fireEvent.click(screen.getByTitle(presses[i]));
      expect(counter()).toBe(counters[i]);
      const n = Number(counters[i].split('/')[0]);
      expect(shown()).toEqual(monitors.length ? [monitors[n - 1].name] : []);
    }
  });

  it.each([
    ['next', '1/2', 'A'],
    ['prev', '2/2', 'B'],
  ])('after the list shrinks under the current number, %s gives %s', async (press, after, visible) => {
    host.monitors = THREE;
    await renderCarousel();
    fireEvent.click(screen.getByTitle('prev'));
    host.monitors = THREE.slice(0, 2);
    await ctx.queryClient.refetchQueries({ queryKey: consoleKeys.monitors() });
    await settle();
    expect(counter()).toBe('3/2');
    expect(shown()).toEqual([]);
    expect(panelOf('C')).toBeNull();

    fireEvent.click(screen.getByTitle(press));
    expect(counter()).toBe(after);
    expect(shown()).toEqual([visible]);
  });
});

describe('MonitorCarousel panels', { timeout: UI_TIMEOUT }, () => {
  it('numbers the panels in list order', async () => {
    host.monitors = THREE;
    await renderCarousel();
    expect(['A', 'B', 'C'].map((n) => panelOf(n).querySelector('header')!.textContent)).toEqual([
      'pantalla 1',
      'pantalla 2',
      'pantalla 3',
    ]);
  });

  it('keeps each panel and its window by monitor name when the list comes back re-ordered', async () => {
    host.monitors = THREE;
    await renderCarousel();
    fireEvent.click(screen.getByTitle('next'));
    const b = panelOf('B');
    // Project on B, then page away: the hidden panel keeps its window.
    await pickGame(b);
    (b.querySelector('[title="reset"]') as HTMLElement).click();
    await settle();
    fireEvent.click(screen.getByTitle('next'));
    expect(shown()).toEqual(['C']);
    const [label] = ctx.registry.windows;
    expect(label).toMatch(/^screen_2_VUZA4ZUV_/);

    host.monitors = [THREE[1], THREE[2], THREE[0]];
    await ctx.queryClient.refetchQueries({ queryKey: consoleKeys.monitors() });
    await settle();
    expect(panelOf('B')).toBe(b);
    expect(b.querySelector('header')!.textContent).toBe('pantalla 1 (proyectando)');
    expect(shown()).toEqual(['A']);
    expect(host.windows.has(label)).toBe(true);
  });

  it('renumbers the remaining panels of a list that comes back shorter and re-ordered', async () => {
    host.monitors = THREE;
    await renderCarousel();
    host.monitors = [THREE[2], THREE[0]];
    await ctx.queryClient.refetchQueries({ queryKey: consoleKeys.monitors() });
    await settle();
    const panels = [...document.querySelectorAll<HTMLElement>('section[data-monitor]')];
    expect(panels.map((p) => `${p.dataset.monitor}: ${p.querySelector('header')!.textContent}`)).toEqual([
      'C: pantalla 1',
      'A: pantalla 2',
    ]);
    expect(shown()).toEqual(['C']);
  });

  it('drops the panel of an unplugged monitor but leaves its window open and listed', async () => {
    host.monitors = THREE;
    await renderCarousel();
    const c = panelOf('C');
    await pickGame(c);
    (c.querySelector('[title="reset"]') as HTMLElement).click();
    await settle();
    const [label] = ctx.registry.windows;

    host.monitors = THREE.slice(0, 2);
    await ctx.queryClient.refetchQueries({ queryKey: consoleKeys.monitors() });
    await settle();
    expect(panelOf('C')).toBeNull();
    expect(host.windows.has(label)).toBe(true);
    expect(ctx.registry.windows).toEqual([label]);
  });
});

describe('MonitorCarousel monitor list', { timeout: UI_TIMEOUT }, () => {
  it('reads "1/0" while the list is on its way and never suspends the page, also on a refetch', async () => {
    host.monitors = THREE;
    renderInConsole(
      () => (
        <Suspense fallback={<p>loading</p>}>
          <MonitorCarousel />
        </Suspense>
      ),
      ctx,
    );
    expect(screen.queryByText('loading')).toBeNull();
    expect(counter()).toBe('1/0');
    await settle();
    expect(counter()).toBe('1/3');

    host.monitors = THREE.slice(0, 2);
    const refetch = ctx.queryClient.refetchQueries({ queryKey: consoleKeys.monitors() });
    expect(screen.queryByText('loading')).toBeNull();
    expect(counter()).toBe('1/3');
    await refetch;
    await settle();
    expect(counter()).toBe('1/2');
  });

  it('fetches the list again each time it is shown and when the console becomes visible', async () => {
    host.monitors = THREE;
    const first = await renderCarousel();
    first.unmount();
    await renderCarousel();
    expect(monitorFetches()).toBe(2);

    window.dispatchEvent(new Event('visibilitychange'));
    await settle();
    expect(monitorFetches()).toBe(3);
  });

  it('retries a failing list 3 times after 1, 2 and 4 seconds, then shows no panel', async () => {
    vi.useFakeTimers();
    host.failures.set('plugin:window|available_monitors', 'no monitors');
    renderInConsole(() => <MonitorCarousel />, ctx);
    await vi.advanceTimersByTimeAsync(0);
    expect(monitorFetches()).toBe(1);
    for (const [wait, fetches] of [
      [999, 1],
      [1, 2],
      [2000, 3],
      [4000, 4],
      [60_000, 4],
    ]) {
      await vi.advanceTimersByTimeAsync(wait);
      expect(monitorFetches()).toBe(fetches);
    }
    expect(counter()).toBe('1/0');
  });
});
