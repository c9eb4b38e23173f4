// The round clock's draw cycle as one pure transition: (cycle, event) → { cycle, effects }.
// It counts down to the pending game's draw time on the whole seconds of the corrected clock
// (local time minus the offset), and at "00:00" runs the post-draw sequence: fetch the drawn
// game (1 s, 2 s, 4 s retries within STEP_BOUND_MS), put it on the board with its animation
// flag, and 18 s later refresh the pending game, club, jackpot and offset. Timers, fetches
// and cache writes are effects, plain data, carried out by the page's driver (driver.ts),
// which answers with events. So:
//  - the clock has a live ticker whenever it holds a pending game;
//  - one draw timer at most, and one post-draw sequence per game counted to;
//  - an answer or a timer the cycle no longer waits for (late, stale, after dispose) is ignored.
import type { Game } from '../data/models';
import { retryDelay } from '../data/queryClient';
import { countdown, FOLLOW_UP_DELAY_MS, nextTickDelay, POST_DRAW_DELAY_MS, remainingMs } from './tick';

export type ClockState = 'waiting' | 'counting' | 'due' | 'drawing' | 'settling' | 'stalled';

/** Longest wait for one awaited step of the draw cycle before giving up on it. */
export const STEP_BOUND_MS = 30_000;
/** How often the driver checks whether the pending game must be asked for again. */
export const PENDING_POLL_MS = 5_000;
/** A pending-game fetch seen running this long while the clock needs it is taken as hung. */
export const HUNG_FETCH_MS = STEP_BOUND_MS;
/** An offset change this large is a jump: the countdown shows it at once. */
export const OFFSET_JUMP_MS = 500;
/** The post-draw fetch is tried again this often (1 s, 2 s, 4 s) while the draw is not in the answer. */
export const DRAW_FETCH_RETRIES = 3;

/** What the draw cycle does, for whoever watches it (tests, diagnostics). */
export type ClockEvent =
  | { type: 'state'; state: ClockState }
  | { type: 'post-draw'; gameId: string }
  | { type: 'draw-fetch'; gameId: string; outcome: 'drawn' | 'not yet' | 'failed' }
  | { type: 'follow-up' };

/**
 * The driver's timers: the next tick, the draw timer (3 s to the post-draw sequence, then
 * 18 s to the follow-up), the pause between two tries of the post-draw fetch, and the
 * time limit of all those tries together.
 */
export type TimerName = 'tick' | 'draw' | 'retry' | 'deadline';

/** The page's clock when an event happened: local time and its offset (local minus reference). */
export interface Reading {
  now: number;
  offset: number;
}

/** The pending-game entry of the cache, as the poll sees it; null when there is none. */
export interface PendingQuery {
  hasData: boolean;
  fetching: boolean;
}

export type CycleEvent =
  /** The cache holds this pending game. */
  | { type: 'pending'; game: Game; at: Reading }
  /** The offset changed from `previous` to `at.offset`. */
  | { type: 'offset'; previous: number; at: Reading }
  | { type: 'timer'; timer: TimerName; at: Reading }
  /** One try of the post-draw fetch (`seq` of its effect) came back: the last game it found, or null on failure. */
  | { type: 'draw-fetched'; seq: number; game: Game | null }
  /** A refresh of the pending game ended (answered or given up); `latest` is what the cache holds then. */
  | { type: 'pending-refreshed'; latest: Game | null; at: Reading }
  | { type: 'poll'; query: PendingQuery | null; now: number }
  | { type: 'dispose' };

export type Effect =
  /** The countdown's text. */
  | { type: 'show'; text: string }
  | { type: 'report'; event: ClockEvent }
  | { type: 'set-timer'; timer: TimerName; ms: number }
  | { type: 'clear-timer'; timer: TimerName }
  /** One try of the post-draw fetch of the last game, revealed through the draw gate; answered by draw-fetched. */
  | { type: 'fetch-draw'; seq: number }
  /** Drops the post-draw fetch that ran out of time. */
  | { type: 'cancel-draw-fetch' }
  /** Puts the game on the board with the flag, and refetches the history. */
  | { type: 'show-draw'; game: Game; animation: boolean }
  /** Refetches the pending game within STEP_BOUND_MS; answered by pending-refreshed. */
  | { type: 'refresh-pending' }
  /** The rest of the follow-up: club, jackpot and offset. */
  | { type: 'refresh-rest' }
  /** The poll asks for the pending game again, without waiting. */
  | { type: 'refetch-pending' }
  /** The poll drops a pending-game fetch that hangs. */
  | { type: 'cancel-pending' };

/** The last answer of the post-draw fetch and whether it holds the draw. */
export interface DrawAnswer {
  game: Game;
  drawn: boolean;
}

/** What the draw cycle waits for (with the timers that go with it). */
export type Awaiting =
  | { kind: 'none' }
  /** The draw timer, to the post-draw sequence (Due). */
  | { kind: 'post-draw' }
  /** Try `attempt` (from 0) of the post-draw fetch; the deadline runs. */
  | { kind: 'fetch'; seq: number; attempt: number; answer: DrawAnswer | null }
  /** The pause after try `attempt`; the retry timer and the deadline run. */
  | { kind: 'retry'; attempt: number; answer: DrawAnswer | null }
  /** The pending game's refresh, then the end of the cycle (after the follow-up's other refreshes). */
  | { kind: 'refresh'; then: 'settle' | 'follow-up' }
  /** The draw timer, to the follow-up (Settling). */
  | { kind: 'follow-up' };

export interface Cycle {
  state: ClockState;
  pending: Game | null;
  /** The game the last draw cycle was for. */
  drawn: Game | null;
  /** Whole seconds left as last shown for the pending game, or null before its first tick. */
  shownSeconds: number | null;
  /** The tick timer is set. */
  ticking: boolean;
  awaiting: Awaiting;
  /** Tries of the post-draw fetch so far: the next one's seq. */
  fetches: number;
  /** When the poll first saw the pending-game fetch running, while it still runs. */
  busySince: number | null;
  disposed: boolean;
}

export interface Transition {
  cycle: Cycle;
  effects: Effect[];
}

export const INITIAL_CYCLE: Cycle = Object.freeze<Cycle>({
  state: 'waiting',
  pending: null,
  drawn: null,
  shownSeconds: null,
  ticking: false,
  awaiting: { kind: 'none' },
  fetches: 0,
  busySince: null,
  disposed: false,
});

/** The next cycle and what to do for `event`; `cycle` itself is left as it is. */
export function step(cycle: Cycle, event: CycleEvent): Transition {
  if (cycle.disposed) return { cycle, effects: [] };
  const r: Run = { c: { ...cycle }, fx: [] };
  switch (event.type) {
    case 'pending':
      receivePending(r, event.game, event.at);
      break;
    case 'offset':
      offsetChanged(r, event.previous, event.at);
      break;
    case 'timer':
      timerFired(r, event.timer, event.at);
      break;
    case 'draw-fetched':
      drawFetched(r, event.seq, event.game);
      break;
    case 'pending-refreshed':
      pendingRefreshed(r, event.latest, event.at);
      break;
    case 'poll':
      poll(r, event.query, event.now);
      break;
    case 'dispose':
      dispose(r);
      break;
  }
  return { cycle: r.c, effects: r.fx };
}

/** Games the board must not show before their draw: the one counted to and the one being drawn. */
export function heldIds(c: Cycle): string[] {
  const ids: string[] = [];
  if (c.pending) ids.push(c.pending.id);
  if (c.drawn && (c.state === 'due' || c.state === 'drawing')) ids.push(c.drawn.id);
  return ids;
}

/** The draw timer runs while Due (to the post-draw sequence) and Settling (to the follow-up). */
export const drawTimerSet = (c: Cycle): boolean => c.awaiting.kind === 'post-draw' || c.awaiting.kind === 'follow-up';

/** The answer holds the draw: the game counted to, or one drawn at or after its draw time (the server got ahead). */
export const holdsDraw = (drawn: Game, found: Game): boolean =>
  found.id === drawn.id || Date.parse(found.endedAt) >= Date.parse(drawn.endedAt);

/** One transition being worked out: a private copy of the cycle and the effects so far. */
interface Run {
  c: Cycle;
  fx: Effect[];
}

function setState(r: Run, state: ClockState): void {
  if (state === r.c.state) return;
  r.c.state = state;
  r.fx.push({ type: 'report', event: { type: 'state', state } });
}

/** Time left to the pending game's draw on the corrected clock (NaN without a readable one). */
const remaining = (c: Cycle, at: Reading): number =>
  c.pending ? remainingMs(c.pending.endedAt, at.now, at.offset) : NaN;

// The ticker: every tick sets the one after it, on the next second boundary.

function startTicker(r: Run, at: Reading): void {
  r.c.ticking = true;
  r.fx.push({ type: 'set-timer', timer: 'tick', ms: nextTickDelay(remaining(r.c, at)) });
}

function stopTicker(r: Run): void {
  if (!r.c.ticking) return;
  r.c.ticking = false;
  r.fx.push({ type: 'clear-timer', timer: 'tick' });
}

/** The clock ticks while it holds a pending game. */
function syncTicker(r: Run, at: Reading): void {
  if (r.c.pending && !r.c.ticking) startTicker(r, at);
}

function tick(r: Run, at: Reading): void {
  const { c } = r;
  if (!c.pending) return;
  const diff = remaining(c, at);
  const { text, due } = countdown(diff);
  if (text !== null) {
    c.shownSeconds = Math.floor(diff / 1000);
    r.fx.push({ type: 'show', text });
  }
  if (due && c.state === 'counting') {
    c.drawn = c.pending;
    setState(r, 'due');
    c.awaiting = { kind: 'post-draw' };
    r.fx.push({ type: 'set-timer', timer: 'draw', ms: POST_DRAW_DELAY_MS });
  }
}

/** Takes up a pending game unless it is the one already counted to (same id). */
function receivePending(r: Run, game: Game, at: Reading): void {
  const { c } = r;
  if (c.pending && c.pending.id === game.id) return;
  c.pending = game;
  c.shownSeconds = null;
  // During a draw cycle the cycle decides where the clock goes once it is done.
  if (c.state === 'waiting' || c.state === 'counting' || c.state === 'stalled') setState(r, 'counting');
  // A new game is shown at once, then on the boundaries of the corrected clock's seconds.
  stopTicker(r);
  tick(r, at);
  syncTicker(r, at);
}

/**
 * The next tick goes on the new clock's second boundary. A jump shows its new text at once;
 * a small change does so only when the text is already a second behind, so the seconds
 * neither skip nor repeat.
 */
function offsetChanged(r: Run, previous: number, at: Reading): void {
  const { c } = r;
  if (!c.ticking) return;
  stopTicker(r);
  const jumped = Math.abs(at.offset - previous) >= OFFSET_JUMP_MS;
  const behind = c.shownSeconds !== null && Math.floor(remaining(c, at) / 1000) < c.shownSeconds;
  if (jumped || behind) tick(r, at);
  syncTicker(r, at);
}

function timerFired(r: Run, timer: TimerName, at: Reading): void {
  const { c } = r;
  const waiting = c.awaiting;
  switch (timer) {
    case 'tick':
      if (!c.ticking) return;
      c.ticking = false;
      tick(r, at);
      syncTicker(r, at);
      return;
    case 'draw':
      if (waiting.kind === 'post-draw') startDraw(r);
      else if (waiting.kind === 'follow-up') followUp(r);
      return;
    case 'retry':
      if (waiting.kind === 'retry') fetchDraw(r, waiting.attempt + 1, waiting.answer);
      return;
    case 'deadline':
      if (waiting.kind === 'fetch') {
        // The try that hangs would be joined by the next one: drop it.
        r.fx.push({ type: 'report', event: { type: 'draw-fetch', gameId: '', outcome: 'failed' } });
        r.fx.push({ type: 'cancel-draw-fetch' });
        endDrawFetch(r, waiting.answer, true);
      } else if (waiting.kind === 'retry') {
        r.fx.push({ type: 'clear-timer', timer: 'retry' });
        endDrawFetch(r, waiting.answer, true);
      }
      return;
  }
}

/** Due → Drawing: the post-draw sequence asks for the drawn game, all its tries within STEP_BOUND_MS. */
function startDraw(r: Run): void {
  const drawn = r.c.drawn!;
  setState(r, 'drawing');
  r.fx.push({ type: 'report', event: { type: 'post-draw', gameId: drawn.id } });
  r.fx.push({ type: 'set-timer', timer: 'deadline', ms: STEP_BOUND_MS });
  fetchDraw(r, 0, null);
}

function fetchDraw(r: Run, attempt: number, answer: DrawAnswer | null): void {
  const seq = ++r.c.fetches;
  r.c.awaiting = { kind: 'fetch', seq, attempt, answer };
  r.fx.push({ type: 'fetch-draw', seq });
}

/**
 * A try came back. A draw published a few seconds late, or a failed try, is asked for again
 * after 1 s, 2 s and 4 s; the last answer stands when the tries run out.
 */
function drawFetched(r: Run, seq: number, game: Game | null): void {
  const waiting = r.c.awaiting;
  if (waiting.kind !== 'fetch' || waiting.seq !== seq) return;
  let answer = waiting.answer;
  if (game) {
    answer = { game, drawn: holdsDraw(r.c.drawn!, game) };
    const outcome = answer.drawn ? 'drawn' : 'not yet';
    r.fx.push({ type: 'report', event: { type: 'draw-fetch', gameId: game.id, outcome } });
    if (answer.drawn) return endDrawFetch(r, answer, false);
  } else {
    r.fx.push({ type: 'report', event: { type: 'draw-fetch', gameId: '', outcome: 'failed' } });
  }
  if (waiting.attempt >= DRAW_FETCH_RETRIES) return endDrawFetch(r, answer, false);
  r.c.awaiting = { kind: 'retry', attempt: waiting.attempt, answer };
  r.fx.push({ type: 'set-timer', timer: 'retry', ms: retryDelay(waiting.attempt) });
}

/**
 * The post-draw fetch is over. The last answer goes on the board, flagged only if it holds
 * the draw (a list that still lacks it is shown as it is, not as a draw), and the follow-up
 * comes 18 s later; with no answer at all, the pending game is refreshed and the cycle ends.
 */
function endDrawFetch(r: Run, answer: DrawAnswer | null, timedOut: boolean): void {
  if (!timedOut) r.fx.push({ type: 'clear-timer', timer: 'deadline' });
  if (answer === null) {
    r.c.awaiting = { kind: 'refresh', then: 'settle' };
    r.fx.push({ type: 'refresh-pending' });
    return;
  }
  r.fx.push({ type: 'show-draw', game: answer.game, animation: answer.drawn });
  setState(r, 'settling');
  r.c.awaiting = { kind: 'follow-up' };
  r.fx.push({ type: 'set-timer', timer: 'draw', ms: FOLLOW_UP_DELAY_MS });
}

/** 18 s after the draw reached the board: the pending game first, then club, jackpot and offset. */
function followUp(r: Run): void {
  r.fx.push({ type: 'report', event: { type: 'follow-up' } });
  r.c.awaiting = { kind: 'refresh', then: 'follow-up' };
  r.fx.push({ type: 'refresh-pending' });
}

function pendingRefreshed(r: Run, latest: Game | null, at: Reading): void {
  const waiting = r.c.awaiting;
  if (waiting.kind !== 'refresh') return;
  r.c.awaiting = { kind: 'none' };
  if (waiting.then === 'follow-up') r.fx.push({ type: 'refresh-rest' });
  settle(r, latest, at);
}

/** End of a draw cycle: counting again with a new pending game, else stalled. */
function settle(r: Run, latest: Game | null, at: Reading): void {
  if (latest) receivePending(r, latest, at);
  const { c } = r;
  setState(r, c.pending !== null && c.pending.id !== c.drawn?.id ? 'counting' : 'stalled');
  syncTicker(r, at);
}

/**
 * Asks for the pending game again while the clock is stalled or the key never got data (its
 * retries ran out), one request at a time; a request that hangs is dropped.
 */
function poll(r: Run, query: PendingQuery | null, now: number): void {
  const { c } = r;
  if (!query) return;
  if (c.state !== 'stalled' && query.hasData) {
    c.busySince = null;
    return;
  }
  if (query.fetching) {
    if (c.busySince === null) c.busySince = now;
    else if (now - c.busySince >= HUNG_FETCH_MS) {
      c.busySince = null;
      r.fx.push({ type: 'cancel-pending' });
    }
    return;
  }
  c.busySince = null;
  r.fx.push({ type: 'refetch-pending' });
}

/** Every timer goes; nothing the cycle waited for is heard any more. */
function dispose(r: Run): void {
  const { c } = r;
  stopTicker(r);
  const waiting = c.awaiting;
  if (drawTimerSet(c)) r.fx.push({ type: 'clear-timer', timer: 'draw' });
  if (waiting.kind === 'retry') r.fx.push({ type: 'clear-timer', timer: 'retry' });
  if (waiting.kind === 'fetch' || waiting.kind === 'retry') r.fx.push({ type: 'clear-timer', timer: 'deadline' });
  c.awaiting = { kind: 'none' };
  c.disposed = true;
}
