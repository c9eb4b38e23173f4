import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, createSignal } from 'solid-js';
import { emitTo } from '@shared/host';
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

/** What the display window `label` would send about itself. */
const send = (label: string, payload: unknown) => emitTo(label, DISPLAY_STATE_EVENT, payload);

describe('createDisplayWatch', () => {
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
