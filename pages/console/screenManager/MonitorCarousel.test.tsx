import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest';
import { Suspense } from 'solid-js';
import { cleanup, fireEvent, screen } from '@solidjs/testing-library';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { MonitorCarousel } from './MonitorCarousel';
import { MONITORS_CHANGED_EVENT, consoleKeys } from './monitorsQuery';
import { consoleContexts, renderInConsole, type ConsoleContexts } from '../testing/renderInConsole';
import { displayLabelPattern, monitor, settle } from '../testing/hostHelpers';
import { pickGame, selectTrigger } from '../testing/pickGame';

// The first opening of the select is slow in jsdom on a busy machine.
const UI_TIMEOUT = 20_000;

let host: FakeHost;
let ctx: ConsoleContexts;

beforeEach(async () => {
  host = installFakeHost();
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
const screenWindows = () => host.displayLabels();

/** The host reports a change of the monitor set, as it does to every listener. */
function hostReportsChange() {
  host.deliver(MONITORS_CHANGED_EVENT, null, null);
}

/** The host's monitors become `names` (of THREE) and it reports the change. */
async function monitorsBecome(...names: string[]) {
  host.monitors = names.map((n) => THREE.find((m) => m.name === n)!);
  hostReportsChange();
  await settle();
}

/** Holds every monitor list request; each answers, when released, with the list at the time it was asked. */
function holdMonitorRequests() {
  const held: Array<() => void> = [];
  host.commands.set('plugin:window|available_monitors', () => {
    const answer = structuredClone(host.monitors);
    return new Promise((resolve) => held.push(() => resolve(answer)));
  });
  return held;
}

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
    expect(label).toMatch(displayLabelPattern(2));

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

describe("MonitorCarousel following the host's monitor changes", { timeout: UI_TIMEOUT }, () => {
  it('fetches the list again at once when the host reports a change, from any window', async () => {
    host.monitors = THREE;
    await renderCarousel();
    expect(monitorFetches()).toBe(1);
    const subscription = host.calls.find(
      (c) => c.command === 'plugin:event|listen' && c.args.event === MONITORS_CHANGED_EVENT,
    );
    expect(subscription?.args.target).toBeNull();

    await monitorsBecome('A', 'C');
    expect(monitorFetches()).toBe(2);
    expect(counter()).toBe('1/2');
    expect([...document.querySelectorAll<HTMLElement>('section[data-monitor]')].map((p) => p.dataset.monitor)).toEqual([
      'A',
      'C',
    ]);
  });

  it('runs one fetch at a time for a burst of reports, and one more that starts after the last report', async () => {
    host.monitors = THREE;
    await renderCarousel();
    const held = holdMonitorRequests();

    await monitorsBecome('A', 'B');
    hostReportsChange();
    hostReportsChange();
    await settle();
    expect(monitorFetches()).toBe(2);
    await monitorsBecome('A');
    hostReportsChange();
    await settle();
    expect(monitorFetches()).toBe(2);

    held.shift()!(); // answers A, B
    await settle();
    expect(monitorFetches()).toBe(3);
    held.shift()!(); // answers A
    await settle();
    expect(monitorFetches()).toBe(3);
    expect(held).toEqual([]);
    expect(counter()).toBe('1/1');
  });

  it('replaces a fetch that started before the report, so the older answer is not shown', async () => {
    host.monitors = THREE;
    await renderCarousel();
    const held = holdMonitorRequests();
    window.dispatchEvent(new Event('visibilitychange'));
    await settle();
    expect(monitorFetches()).toBe(2);

    await monitorsBecome('A', 'B');
    expect(monitorFetches()).toBe(3);
    held.shift()!(); // the visibility fetch: A, B, C
    await settle();
    expect(counter()).toBe('1/3');
    held.shift()!(); // A, B
    await settle();
    expect(counter()).toBe('1/2');
  });

  it.each([
    ['once its subscription is in place', true],
    ['while its subscription is still on its way', false],
  ])('stops listening when it goes (sign-out) %s', async (_case, waitFirst) => {
    host.monitors = THREE;
    const r = renderInConsole(() => <MonitorCarousel />, ctx);
    if (waitFirst) {
      await settle();
      expect(host.listenerCount(MONITORS_CHANGED_EVENT)).toBe(1);
    }
    r.unmount();
    await settle();
    expect(host.listenerCount(MONITORS_CHANGED_EVENT)).toBe(0);
    const before = monitorFetches();
    hostReportsChange();
    await settle();
    expect(monitorFetches()).toBe(before);
  });
});

describe('MonitorCarousel monitors that come back', { timeout: UI_TIMEOUT }, () => {
  /** What a panel shows: its header, its left button and its chosen game. */
  const view = (name: string) => {
    const p = panelOf(name);
    if (!p) return null;
    return {
      header: p.querySelector('header')!.textContent,
      left: p.querySelector('[title="play"]') ? 'reload' : 'start',
      game: selectTrigger(p).textContent!.includes('VUZA4ZUV') ? 'VUZA4ZUV' : '',
    };
  };
  const projecting = (n: number) => ({ header: `pantalla ${n} (proyectando)`, left: 'reload', game: 'VUZA4ZUV' });
  const idle = (n: number) => ({ header: `pantalla ${n}`, left: 'start', game: '' });
  const press = async (name: string, title: string) => {
    (panelOf(name).querySelector(`[title="${title}"]`) as HTMLElement).click();
    await settle();
  };

  /** The window C projects when the steps start. */
  let first: string;
  const steps = {
    gone: async () => {
      await monitorsBecome('A', 'B');
      expect(panelOf('C')).toBeNull();
    },
    back: async () => {
      await monitorsBecome('A', 'B', 'C');
      expect(panelOf('C')).not.toBeNull();
    },
    backFirst: async () => {
      await monitorsBecome('C', 'A', 'B');
      expect(panelOf('C')).not.toBeNull();
    },
    closed: async () => {
      host.destroy(first);
      await settle();
    },
    stop: () => press('C', 'delete'),
    reload: () => press('C', 'play'),
    stopAll: async () => {
      await ctx.registry.stopAll();
      await settle();
    },
  };
  type StepName = keyof typeof steps;
  /** The windows open and listed at the end: C's first one, a replacement opened by C's panel number n, or none. */
  type Windows = 'first' | { replacedBy: number } | 'none';

  it.each<[string, StepName[], ReturnType<typeof view>, Windows]>([
    ['gone, then back: the new panel projects the window still open', ['gone', 'back'], projecting(3), 'first'],
    ['the window closed while the monitor was gone: idle', ['gone', 'closed', 'back'], idle(3), 'none'],
    ['the adopted window closed: idle', ['gone', 'back', 'closed'], idle(3), 'none'],
    ['stop on the adopted window', ['gone', 'back', 'stop'], idle(3), 'none'],
    ['reload on the adopted window', ['gone', 'back', 'reload'], projecting(3), { replacedBy: 3 }],
    ['"Detener todo" with an adopted window', ['gone', 'back', 'stopAll'], idle(3), 'none'],
    ['back first in the list', ['gone', 'backFirst'], projecting(1), 'first'],
    ['back first in the list, then reload', ['gone', 'backFirst', 'reload'], projecting(1), { replacedBy: 1 }],
    ['gone and back twice', ['gone', 'back', 'gone', 'back'], projecting(3), 'first'],
    ['closed while gone the second time', ['gone', 'back', 'gone', 'closed', 'back'], idle(3), 'none'],
  ])('%s', async (_case, names, expected, windows) => {
    host.monitors = THREE;
    await renderCarousel();
    await pickGame(panelOf('C'));
    await press('C', 'reset');
    [first] = ctx.registry.windows;
    expect(first).toMatch(displayLabelPattern(3));

    for (const name of names) await steps[name]();

    expect(view('C')).toEqual(expected);
    if (windows === 'none') {
      expect(ctx.registry.entries).toEqual([]);
      expect(screenWindows()).toEqual([]);
    } else if (windows === 'first') {
      expect(ctx.registry.entries).toEqual([{ label: first, monitor: 'C' }]);
      expect(screenWindows()).toEqual([first]);
    } else {
      const [label] = screenWindows();
      expect(label).toMatch(displayLabelPattern(windows.replacedBy));
      expect(label).not.toBe(first);
      expect(host.windows.get(label)).toMatchObject({ x: 3840, fullscreen: true });
      expect(ctx.registry.entries).toEqual([{ label, monitor: 'C' }]);
    }
    // Only the first start and a reload ever open a window.
    const opened = host.calls.filter((c) => c.command === 'plugin:webview|create_webview_window').length;
    expect(opened).toBe(names.includes('reload') ? 2 : 1);
    expect(['A', 'B'].map(view)).toEqual(names.includes('backFirst') ? [idle(2), idle(3)] : [idle(1), idle(2)]);
  });

  it.each<[string, string[][]]>([
    ['in the first list (shown after sign-in)', [['A', 'B', 'C']]],
    [
      'first listed after the carousel is shown',
      [
        ['A', 'B'],
        ['A', 'B', 'C'],
      ],
    ],
  ])('a monitor %s takes the display window still listed on it', async (_case, lists) => {
    const label = 'screen_3_VUZA4ZUV_01J00000000000000000000000';
    host.windows.set(label, { url: '/keno/variant_one.html' });
    ctx.registry.append(label, 'C');
    host.monitors = lists[0].map((n) => THREE.find((m) => m.name === n)!);
    await renderCarousel();
    for (const next of lists.slice(1)) await monitorsBecome(...next);

    expect(view('C')).toEqual(projecting(3));
    expect(ctx.registry.windows).toEqual([label]);
    expect(screenWindows()).toEqual([label]);
  });
});
