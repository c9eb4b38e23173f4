import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { progressSteps } from '../look/progress';
import { ProgressBar } from './ProgressBar';

/** A bar laid out `barPx` wide: jsdom has no layout, so the size and its observer are faked. */
function layOut(barPx: number) {
  let notify: () => void = () => {};
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(cb: () => void) {
        notify = cb;
      }
      observe() {
        queueMicrotask(() => notify());
      }
      disconnect() {}
    },
  );
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 0, right: barPx } as DOMRect);
}

/** The bar on a 1920-px track, showing `timer`; its fill and the setter of its timer. */
async function mount(timer: string) {
  layOut(1920);
  const [current, setTimer] = createSignal(timer);
  render(() => <ProgressBar timer={current()} />);
  await vi.advanceTimersByTimeAsync(0);
  return { fill: screen.getByTestId('progress'), setTimer };
}

const scaleOf = (el: HTMLElement) => Number(/scaleX\((.*)\)/.exec(el.style.transform)?.[1]);

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('progress bar moves', () => {
  it("each second's move steps through whole pixels at the curve's moments, with no animation", async () => {
    const { fill, setTimer } = await mount('02:00');
    const animate = vi.fn();
    fill.animate = animate;
    expect(scaleOf(fill) * 1920).toBeCloseTo(960, 6);

    setTimer('01:59');
    // 8 px in the second (1920 px over 240 s): the target is known at once, the edge still holds.
    expect(fill.dataset.target).toBe(`scaleX(${968 / 1920})`);
    expect(scaleOf(fill) * 1920).toBeCloseTo(960, 6);
    const want = progressSteps(960 / 1920, 968 / 1920, 1920).slice(1, -1);
    // The edge read each millisecond: every step shows within a millisecond of its moment.
    const seen = [{ at: 0, transform: fill.style.transform }];
    for (let ms = 1; ms <= 300; ms++) {
      await vi.advanceTimersByTimeAsync(1);
      if (fill.style.transform !== seen.at(-1)?.transform) seen.push({ at: ms, transform: fill.style.transform });
    }
    seen.shift();
    expect(seen.map((s) => s.transform)).toEqual(want.map((f) => f.transform));
    seen.forEach((s, i) => expect(Math.abs(s.at - (want[i].offset as number) * 300)).toBeLessThanOrEqual(1));
    expect(scaleOf(fill) * 1920).toBeCloseTo(968, 6);
    expect(animate).not.toHaveBeenCalled();
  });

  it('a move that starts before the last one ended goes on from that one’s target', async () => {
    const { fill, setTimer } = await mount('02:00');
    setTimer('01:59');
    await vi.advanceTimersByTimeAsync(100);
    setTimer('01:58');
    expect(scaleOf(fill) * 1920).toBeCloseTo(968, 6);
    await vi.advanceTimersByTimeAsync(300);
    expect(scaleOf(fill) * 1920).toBeCloseTo(976, 6);
  });

  it('a new round empties the bar as one eased animation', async () => {
    const { fill, setTimer } = await mount('00:00');
    const animate = vi.fn(() => ({ cancel() {} }) as unknown as Animation);
    fill.animate = animate;
    setTimer('04:00');
    expect(fill.style.transform).toBe('scaleX(0)');
    expect(animate).toHaveBeenCalledTimes(1);
    expect(animate.mock.calls[0]).toEqual([
      [{ transform: 'scaleX(1)' }, { transform: 'scaleX(0)' }],
      { duration: 300, easing: 'cubic-bezier(0.4, 0, 0.2, 1)' },
    ]);
  });
});
