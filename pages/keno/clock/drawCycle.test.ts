import { describe, expect, it } from 'vitest';
import type { Game } from '../data/models';
import { game } from '../testing/fakeServer';
import {
  drawTimerSet,
  heldIds,
  INITIAL_CYCLE,
  step,
  type ClockEvent,
  type ClockState,
  type Cycle,
  type CycleEvent,
  type DrawAnswer,
  type Effect,
  type Reading,
  type TimerName,
} from './drawCycle';

const T0 = Date.parse('2025-03-01T12:00:00.000Z');
const iso = (ms: number) => new Date(T0 + ms).toISOString();
/** The page's clock `ms` after T0, with an offset. */
const at = (ms: number, offset = 0): Reading => ({ now: T0 + ms, offset });

// g1 is drawn 90.5 s after T0; g0 the round before it, g2 the one after.
const g0 = game('g0', { endedAt: iso(-149_500) });
const g1 = game('g1', { endedAt: iso(90_500) });
const g2 = game('g2', { endedAt: iso(330_500) });

const counting: Cycle = { ...INITIAL_CYCLE, state: 'counting', pending: g1, ticking: true, shownSeconds: 90 };
const due: Cycle = { ...counting, state: 'due', drawn: g1, shownSeconds: 0, awaiting: { kind: 'post-draw' } };
const fetching = (attempt = 0, answer: DrawAnswer | null = null): Cycle => ({
  ...due,
  state: 'drawing',
  fetches: attempt + 1,
  awaiting: { kind: 'fetch', seq: attempt + 1, attempt, answer },
});
const retrying = (attempt = 0, answer: DrawAnswer | null = null): Cycle => ({
  ...fetching(attempt, answer),
  awaiting: { kind: 'retry', attempt, answer },
});
const settling: Cycle = { ...fetching(), state: 'settling', awaiting: { kind: 'follow-up' } };
const refreshing = (then: 'settle' | 'follow-up'): Cycle => ({
  ...(then === 'settle' ? fetching(3) : settling),
  awaiting: { kind: 'refresh', then },
});
const stalled: Cycle = { ...settling, state: 'stalled', awaiting: { kind: 'none' } };

const notYet: DrawAnswer = { game: g0, drawn: false };

const state = (s: ClockState): Effect => ({ type: 'report', event: { type: 'state', state: s } });
const report = (event: ClockEvent): Effect => ({ type: 'report', event });
const show = (text: string): Effect => ({ type: 'show', text });
const set = (timer: TimerName, ms: number): Effect => ({ type: 'set-timer', timer, ms });
const clear = (timer: TimerName): Effect => ({ type: 'clear-timer', timer });
const fetched = (gameId: string, outcome: 'drawn' | 'not yet' | 'failed'): Effect =>
  report({ type: 'draw-fetch', gameId, outcome });
const pending = (g: Game, ms: number): CycleEvent => ({ type: 'pending', game: g, at: at(ms) });
const timer = (name: TimerName, ms: number): CycleEvent => ({ type: 'timer', timer: name, at: at(ms) });
const answer = (seq: number, g: Game | null): CycleEvent => ({ type: 'draw-fetched', seq, game: g });
const refreshed = (latest: Game | null, ms: number): CycleEvent => ({ type: 'pending-refreshed', latest, at: at(ms) });
const poll = (ms: number, query: { hasData: boolean; fetching: boolean } | null): CycleEvent => ({
  type: 'poll',
  query,
  now: T0 + ms,
});

/** The timers the driver must hold for a cycle. */
function timersOf(c: Cycle): Set<TimerName> {
  const t = new Set<TimerName>();
  if (c.ticking) t.add('tick');
  if (drawTimerSet(c)) t.add('draw');
  if (c.awaiting.kind === 'retry') t.add('retry');
  if (c.awaiting.kind === 'fetch' || c.awaiting.kind === 'retry') t.add('deadline');
  return t;
}

/**
 * Steps `from` with `event` and checks what holds for every transition: the input is left as
 * it was, and the timer effects take the driver's timers (less the one that just fired) to
 * exactly those the new cycle needs, never setting one that runs or clearing one that does not.
 */
function stepChecked(from: Cycle, event: CycleEvent) {
  const before = structuredClone(from);
  const result = step(from, event);
  expect(from).toEqual(before);
  const timers = timersOf(from);
  if (event.type === 'timer') timers.delete(event.timer);
  for (const e of result.effects) {
    if (e.type === 'set-timer') {
      expect(timers.has(e.timer), `${e.timer} set twice`).toBe(false);
      timers.add(e.timer);
    } else if (e.type === 'clear-timer') {
      expect(timers.has(e.timer), `${e.timer} cleared when not set`).toBe(true);
      timers.delete(e.timer);
    }
  }
  expect([...timers].sort()).toEqual([...timersOf(result.cycle)].sort());
  return result;
}

type Row = [name: string, from: Cycle, event: CycleEvent, to: ClockState, effects: Effect[]];

describe('the draw cycle, state by state', () => {
  it.each<Row>([
    // Waiting
    [
      'waiting: a pending game is shown at once, the next tick on its second boundary',
      INITIAL_CYCLE,
      pending(g1, 0),
      'counting',
      [state('counting'), show('01:30'), set('tick', 502)],
    ],
    ['waiting: a tick that is not set does nothing', INITIAL_CYCLE, timer('tick', 0), 'waiting', []],
    // Counting
    [
      'counting: a tick less than a second before the draw shows 00:00 and sets the 3 s draw timer',
      counting,
      timer('tick', 89_502),
      'due',
      [show('00:00'), state('due'), set('draw', 3000), set('tick', 1000)],
    ],
    [
      'counting: a tick shows the second that began',
      counting,
      timer('tick', 502),
      'counting',
      [show('01:29'), set('tick', 1000)],
    ],
    [
      'counting: a new game restarts the count',
      counting,
      pending(g2, 1000),
      'counting',
      [clear('tick'), show('05:29'), set('tick', 502)],
    ],
    [
      'counting: an offset jump shows at once and ticks on the new boundaries',
      counting,
      { type: 'offset', previous: 0, at: at(1700, 3000) },
      'counting',
      [clear('tick'), show('01:31'), set('tick', 802)],
    ],
    [
      'counting: a small offset change within the second only moves the next tick',
      { ...counting, shownSeconds: 88 },
      { type: 'offset', previous: 0, at: at(2000, 10) },
      'counting',
      [clear('tick'), set('tick', 512)],
    ],
    [
      'counting: a small offset change past a boundary shows the new second',
      { ...counting, shownSeconds: 89 },
      { type: 'offset', previous: 0, at: at(1495, -10) },
      'counting',
      [clear('tick'), show('01:28'), set('tick', 997)],
    ],
    // Due
    [
      'due: the draw timer starts the post-draw fetch, all its tries within 30 s',
      due,
      timer('draw', 92_500),
      'drawing',
      [
        state('drawing'),
        report({ type: 'post-draw', gameId: 'g1' }),
        set('deadline', 30_000),
        { type: 'fetch-draw', seq: 1 },
      ],
    ],
    [
      'due: a tick past the draw time shows nothing and sets no second draw timer',
      due,
      timer('tick', 91_502),
      'due',
      [set('tick', 1000)],
    ],
    [
      'due: a new game picked up before the draw is shown, the draw goes on',
      due,
      pending(g2, 91_000),
      'due',
      [clear('tick'), show('03:59'), set('tick', 502)],
    ],
    // Drawing: the tries of the post-draw fetch
    [
      'drawing: the draw in the answer goes on the board with the flag; the follow-up in 18 s',
      fetching(),
      answer(1, g1),
      'settling',
      [
        fetched('g1', 'drawn'),
        clear('deadline'),
        { type: 'show-draw', game: g1, animation: true },
        state('settling'),
        set('draw', 18_000),
      ],
    ],
    [
      'drawing: a game drawn after it holds the draw too (the server got ahead)',
      fetching(),
      answer(1, g2),
      'settling',
      [
        fetched('g2', 'drawn'),
        clear('deadline'),
        { type: 'show-draw', game: g2, animation: true },
        state('settling'),
        set('draw', 18_000),
      ],
    ],
    [
      'drawing: a draw not published yet is asked for again after 1 s',
      fetching(),
      answer(1, g0),
      'drawing',
      [fetched('g0', 'not yet'), set('retry', 1000)],
    ],
    [
      'drawing: a failed try is asked again after 2 s the second time',
      fetching(1),
      answer(2, null),
      'drawing',
      [fetched('', 'failed'), set('retry', 2000)],
    ],
    [
      'drawing: the pause over, the next try',
      retrying(1, notYet),
      timer('retry', 96_000),
      'drawing',
      [{ type: 'fetch-draw', seq: 3 }],
    ],
    [
      'drawing: the third retry without the draw shows the last answer unflagged',
      fetching(3, notYet),
      answer(4, null),
      'settling',
      [
        fetched('', 'failed'),
        clear('deadline'),
        { type: 'show-draw', game: g0, animation: false },
        state('settling'),
        set('draw', 18_000),
      ],
    ],
    [
      'drawing: every try failed: the pending game is refreshed before the cycle ends',
      fetching(3),
      answer(4, null),
      'drawing',
      [fetched('', 'failed'), clear('deadline'), { type: 'refresh-pending' }],
    ],
    [
      'drawing: a try still running at the deadline is dropped and the last answer stands',
      fetching(2, notYet),
      timer('deadline', 122_500),
      'settling',
      [
        fetched('', 'failed'),
        { type: 'cancel-draw-fetch' },
        { type: 'show-draw', game: g0, animation: false },
        state('settling'),
        set('draw', 18_000),
      ],
    ],
    [
      'drawing: the deadline during a pause ends the tries',
      retrying(2),
      timer('deadline', 122_500),
      'drawing',
      [clear('retry'), { type: 'refresh-pending' }],
    ],
    [
      'drawing: the refreshed pending game is counted to (no follow-up refreshes)',
      refreshing('settle'),
      refreshed(g2, 112_000),
      'counting',
      [clear('tick'), show('03:38'), set('tick', 502), state('counting')],
    ],
    // Settling
    [
      'settling: the follow-up refreshes the pending game first',
      settling,
      timer('draw', 110_500),
      'settling',
      [report({ type: 'follow-up' }), { type: 'refresh-pending' }],
    ],
    [
      'settling: a new pending game: club, jackpot and offset, then counting',
      refreshing('follow-up'),
      refreshed(g2, 112_000),
      'counting',
      [{ type: 'refresh-rest' }, clear('tick'), show('03:38'), set('tick', 502), state('counting')],
    ],
    [
      'settling: the pending game is still the drawn one: stalled',
      refreshing('follow-up'),
      refreshed(g1, 112_000),
      'stalled',
      [{ type: 'refresh-rest' }, state('stalled')],
    ],
    [
      'settling: no pending game in the cache: stalled',
      refreshing('follow-up'),
      refreshed(null, 112_000),
      'stalled',
      [{ type: 'refresh-rest' }, state('stalled')],
    ],
    // Stalled
    [
      'stalled: a new game is counted to',
      stalled,
      pending(g2, 130_000),
      'counting',
      [state('counting'), clear('tick'), show('03:20'), set('tick', 502)],
    ],
    ['stalled: the game already drawn, again, changes nothing', stalled, pending(g1, 130_000), 'stalled', []],
  ])('%s', (_, from, event, to, effects) => {
    const result = stepChecked(from, event);
    expect(result.effects).toEqual(effects);
    expect(result.cycle.state).toBe(to);
  });

  it('a game picked up while Due is held off the board with the one being drawn, until the draw is shown', () => {
    const picked = stepChecked(due, pending(g2, 91_000)).cycle;
    expect(heldIds(picked)).toEqual(['g2', 'g1']);
    const drawing = stepChecked(picked, timer('draw', 92_500)).cycle;
    expect(heldIds(drawing)).toEqual(['g2', 'g1']);
    const shown = stepChecked(drawing, answer(1, g1)).cycle;
    expect(heldIds(shown)).toEqual(['g2']);
    // The follow-up finds g2 again: counted to, with no second post-draw sequence for g1.
    const follow = stepChecked(stepChecked(shown, timer('draw', 110_500)).cycle, refreshed(g2, 112_000));
    expect(follow.cycle).toMatchObject({ state: 'counting', pending: g2, drawn: g1, ticking: true });
  });
});

describe('answers and timers the cycle no longer waits for', () => {
  it.each<[string, Cycle, CycleEvent]>([
    ['an answer to an earlier try', fetching(1), answer(1, g1)],
    ['an answer during the pause between tries', retrying(1), answer(2, g1)],
    ['an answer once the draw is on the board', settling, answer(1, g1)],
    ['an answer for a game no longer counted to', { ...counting, pending: g2, fetches: 1 }, answer(1, g1)],
    ['a draw timer while counting', counting, timer('draw', 1000)],
    ['a retry timer while a try runs', fetching(1), timer('retry', 95_000)],
    ['a deadline once the draw is on the board', settling, timer('deadline', 122_500)],
    ['a refreshed pending game nobody waits for', counting, refreshed(g2, 1000)],
    ['the pending game counted to, with another draw time', counting, pending({ ...g1, endedAt: iso(300_500) }, 1000)],
    ['the game being drawn, again', fetching(), pending(g1, 93_000)],
  ])('%s changes nothing', (_, from, event) => {
    const result = stepChecked(from, event);
    expect(result.effects).toEqual([]);
    expect(result.cycle).toEqual(from);
  });
});

describe('the pending-game poll', () => {
  const idle = { hasData: true, fetching: false };
  it.each<[string, Cycle, CycleEvent, Effect[], number | null]>([
    ['counting with data: nothing to ask', { ...counting, busySince: T0 }, poll(5000, idle), [], null],
    ['stalled: asks again', stalled, poll(5000, idle), [{ type: 'refetch-pending' }], null],
    [
      'no data yet (retries ran out): asks again',
      INITIAL_CYCLE,
      poll(5000, { hasData: false, fetching: false }),
      [{ type: 'refetch-pending' }],
      null,
    ],
    ['no entry in the cache: nothing', stalled, poll(5000, null), [], null],
    [
      'stalled with a fetch running: notes when it was first seen',
      stalled,
      poll(5000, { hasData: true, fetching: true }),
      [],
      T0 + 5000,
    ],
    [
      'a fetch running just under 30 s: left running',
      { ...stalled, busySince: T0 },
      poll(29_999, { hasData: true, fetching: true }),
      [],
      T0,
    ],
    [
      'a fetch running 30 s: dropped',
      { ...stalled, busySince: T0 },
      poll(30_000, { hasData: true, fetching: true }),
      [{ type: 'cancel-pending' }],
      null,
    ],
  ])('%s', (_, from, event, effects, busySince) => {
    const result = stepChecked(from, event);
    expect(result.effects).toEqual(effects);
    expect(result.cycle.busySince).toBe(busySince);
    expect(result.cycle.state).toBe(from.state);
  });
});

describe('dispose', () => {
  it.each<[string, Cycle, Effect[]]>([
    ['waiting', INITIAL_CYCLE, []],
    ['counting', counting, [clear('tick')]],
    ['due', due, [clear('tick'), clear('draw')]],
    ['drawing, a try running', fetching(), [clear('tick'), clear('deadline')]],
    ['drawing, between tries', retrying(), [clear('tick'), clear('retry'), clear('deadline')]],
    ['settling', settling, [clear('tick'), clear('draw')]],
    ['stalled', stalled, [clear('tick')]],
  ])('%s: clears every timer it holds, and hears nothing after', (_, from, effects) => {
    const gone = stepChecked(from, { type: 'dispose' });
    expect(gone.effects).toEqual(effects);
    expect(timersOf(gone.cycle).size).toBe(0);
    const late: CycleEvent[] = [
      pending(g2, 95_000),
      { type: 'offset', previous: 0, at: at(95_000, 3000) },
      ...(['tick', 'draw', 'retry', 'deadline'] as const).map((t) => timer(t, 95_000)),
      answer(1, g1),
      refreshed(g2, 95_000),
      poll(95_000, { hasData: false, fetching: false }),
      { type: 'dispose' },
    ];
    for (const event of late) expect(step(gone.cycle, event)).toEqual({ cycle: gone.cycle, effects: [] });
  });
});
