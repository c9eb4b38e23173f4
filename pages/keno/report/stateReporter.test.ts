import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSignal } from 'solid-js';
import { QueryClient } from '@tanstack/solid-query';
import type { DisplayStateReport } from '@shared/displayState';
import type { ClockState } from '../clock/drawCycle';
import { DEFAULT_GAME, type LastGame } from '../data/models';
import { displayKeys } from '../data/queryKeys';
import { afterAnswer, NO_REQUESTS, REPORT_EVERY_MS } from './stateReport';
import { reportDisplayState } from './stateReporter';

let client: QueryClient;
let sent: Array<{ at: number; report: DisplayStateReport }>;
let stop: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  client = new QueryClient();
  sent = [];
});
afterEach(() => {
  stop?.();
  client.clear();
  vi.useRealTimers();
});

function page() {
  const [state, setState] = createSignal<ClockState>('waiting');
  const [timer, setTimer] = createSignal('00:00');
  const [health, setHealth] = createSignal(NO_REQUESTS);
  const t0 = Date.now();
  // eslint-disable-next-line solid/reactivity -- the accessors are handed on and read in the reporter's effect
  stop = reportDisplayState(client, { state, timer }, health, (report) => sent.push({ at: Date.now() - t0, report }));
  return { setState, setTimer, setHealth };
}

const showRound = (round: string) =>
  client.setQueryData<LastGame>(displayKeys.lastGame(), {
    game: { ...DEFAULT_GAME, id: round, round },
    animation: false,
  });

/** Runs the round clock's countdown for `seconds`, one tick a second. */
async function countDown(setTimer: (t: string) => void, from: number, seconds: number) {
  for (let s = 1; s <= seconds; s++) {
    await vi.advanceTimersByTimeAsync(1000);
    const left = from - s;
    setTimer(`${String(Math.floor(left / 60)).padStart(2, '0')}:${String(left % 60).padStart(2, '0')}`);
  }
}

describe('reportDisplayState', () => {
  it('reports at once, on every change, and again after a quiet while with the countdown as it is then', async () => {
    const p = page();
    expect(sent.map((s) => s.report.clock)).toEqual(['no-data']);

    showRound('127');
    p.setTimer('02:14');
    p.setState('counting');
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.at(-1)!.report).toEqual({
      clock: 'counting',
      round: '127',
      secondsToDraw: 134,
      lastGoodAt: null,
      failing: false,
    });
    const changes = sent.length;

    // The countdown running on is no news; the heartbeat carries it.
    await countDown(p.setTimer, 134, 14);
    expect(sent.length).toBe(changes);
    await countDown(p.setTimer, 120, 2);
    expect(sent.length).toBe(changes + 1);
    // 15 s after 02:14, give or take the tick that lands on the same moment.
    expect([119, 120]).toContain(sent.at(-1)!.report.secondsToDraw);

    p.setHealth((h) => afterAnswer(h, false, Date.now()));
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.at(-1)!.report.failing).toBe(true);

    p.setState('drawing');
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.at(-1)!.report).toMatchObject({ clock: 'drawing', secondsToDraw: null });
  });

  it('never goes quiet for longer than its rhythm, and stops when asked', async () => {
    page();
    await vi.advanceTimersByTimeAsync(5 * REPORT_EVERY_MS + 10);
    const gaps = sent.slice(1).map((s, i) => s.at - sent[i].at);
    expect(gaps).toEqual(Array(5).fill(REPORT_EVERY_MS));
    stop();
    const before = sent.length;
    await vi.advanceTimersByTimeAsync(3 * REPORT_EVERY_MS);
    expect(sent.length).toBe(before);
  });
});
