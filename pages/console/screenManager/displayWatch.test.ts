import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, createSignal } from 'solid-js';
import { CONSOLE_WINDOW } from '@shared/facts';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { DISPLAY_STATE_EVENT, ROUND_MS } from '@shared/displayState';
import { createDisplayWatch } from './displayWatch';

let host: FakeHost;
let dispose: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});
afterEach(() => {
  dispose?.();
  vi.useRealTimers();
});

const report = { clock: 'counting', round: '128', secondsToDraw: 134, lastGoodAt: null, failing: false };

function watch(first: string | null) {
  const [label, setLabel] = createSignal<string | null>(first);
  const line = createRoot((d) => {
    dispose = d;
    return createDisplayWatch(label);
  });
  return { line, setLabel, text: () => line()?.text ?? null };
}

/** What window `from` sends to label `to` (by default the display window `to` about itself). */
const send = (to: string, payload: unknown, from: string = to) =>
  host.invoke(from, 'plugin:event|emit_to', { target: to, event: DISPLAY_STATE_EVENT, payload });

describe('createDisplayWatch', () => {
  // Any window may send to the display's label; only the display's own reports count.
  it.each([
    { from: 'the display itself', sender: 'screen_2_A' as string | null, heard: true },
    { from: 'another display', sender: 'screen_1_B', heard: false },
    { from: 'the console', sender: CONSOLE_WINDOW, heard: false },
    { from: 'no window', sender: null, heard: false },
  ])('a report to its label from $from is heard: $heard', async ({ sender, heard }) => {
    const w = watch('screen_2_A');
    await vi.advanceTimersByTimeAsync(0);
    if (sender === null) host.deliver(DISPLAY_STATE_EVENT, report, 'screen_2_A', null);
    else await send('screen_2_A', report, sender);
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe(heard ? 'Ronda 128 · sorteo en 02:14' : 'Esperando a la pantalla');

    // A forged report does not replace what the display said either.
    if (!heard) {
      await send('screen_2_A', report);
      await vi.advanceTimersByTimeAsync(0);
      if (sender === null) host.deliver(DISPLAY_STATE_EVENT, { ...report, round: '999' }, 'screen_2_A', null);
      else await send('screen_2_A', { ...report, round: '999' }, sender);
      await vi.advanceTimersByTimeAsync(0);
      expect(w.text()).toBe('Ronda 128 · sorteo en 02:14');
    }
  });

  it('hears its own window only, runs the countdown on, and marks a silent display', async () => {
    const w = watch('screen_2_A');
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Esperando a la pantalla');

    await send('screen_1_B', { ...report, round: '999' });
    await send('screen_2_A', { ...report, token: 'never shown' });
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Ronda 128 · sorteo en 02:14');

    await vi.advanceTimersByTimeAsync(3000);
    expect(w.text()).toBe('Ronda 128 · sorteo en 02:11');

    // A report that is not one changes nothing.
    await send('screen_2_A', { clock: 'boom' });
    await vi.advanceTimersByTimeAsync(ROUND_MS - 3000);
    expect(w.line()!.notAnswering).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(w.line()).toEqual({ text: 'La pantalla no responde', health: 'bad', notAnswering: true });

    // It answers again (a reload, a renderer that came back).
    await send('screen_2_A', { ...report, clock: 'drawing', secondsToDraw: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Ronda 128 · sorteando');
  });

  it('starts afresh on another window and lets go of the old one', async () => {
    const w = watch('screen_2_A');
    await vi.advanceTimersByTimeAsync(0);
    await send('screen_2_A', report);
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Ronda 128 · sorteo en 02:14');

    w.setLabel('screen_2_C');
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Esperando a la pantalla');
    await send('screen_2_A', { ...report, round: '1' });
    await vi.advanceTimersByTimeAsync(0);
    expect(w.text()).toBe('Esperando a la pantalla');
    expect(host.listenerCount(DISPLAY_STATE_EVENT)).toBe(1);

    w.setLabel(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(w.line()).toBeNull();
    expect(host.listenerCount(DISPLAY_STATE_EVENT)).toBe(0);
    // No ticker is left running for a window no longer watched.
    expect(vi.getTimerCount()).toBe(0);
  });
});
