// The display's report to the console, derived from what the page holds: the round clock's
// state and text, the round on the board, and how its requests to the game server went.
import type { DisplayClock, DisplayStateReport } from '@shared/displayState';
import type { ClockState } from '../clock/drawCycle';

/** A report goes out at least this often, besides every change. */
export const REPORT_EVERY_MS = 15_000;

/** How the display's requests to the game server went lately. */
export interface RequestHealth {
  lastGoodAt: number | null;
  failing: boolean;
}

export const NO_REQUESTS: RequestHealth = Object.freeze({ lastGoodAt: null, failing: false });

/** The health after one answer: a good one at `at`, or a failure. */
export function afterAnswer(health: RequestHealth, ok: boolean, at: number): RequestHealth {
  return ok ? { lastGoodAt: at, failing: false } : { lastGoodAt: health.lastGoodAt, failing: true };
}

/** The round clock's state as the console names it. */
export function displayClock(state: ClockState): DisplayClock {
  switch (state) {
    case 'counting':
      return 'counting';
    case 'due':
    case 'drawing':
    case 'settling':
      return 'drawing';
    case 'stalled':
      return 'waiting';
    case 'waiting':
      return 'no-data';
  }
}

/** Whole seconds of a countdown text "mm:ss" (minutes may run past 99); null when unreadable. */
export function secondsOf(timer: string): number | null {
  const m = /^(\d+):([0-5]\d)$/.exec(timer);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

export interface PageNow {
  clock: ClockState;
  /** The round clock's text, as the countdown box shows it. */
  timer: string;
  /** The round of the game on the board. */
  round: string;
  health: RequestHealth;
}

export function deriveReport(page: PageNow): DisplayStateReport {
  const clock = displayClock(page.clock);
  return {
    clock,
    round: page.round,
    secondsToDraw: clock === 'counting' ? secondsOf(page.timer) : null,
    lastGoodAt: page.health.lastGoodAt,
    failing: page.health.failing,
  };
}

/**
 * Whether `next` says something the console does not know from `sent`, sent `elapsedMs`
 * ago: another clock state, round or request outcome, the first good answer, or a countdown
 * that no longer runs on from the one sent (a new game, a corrected clock).
 */
export function reportChanged(sent: DisplayStateReport | null, next: DisplayStateReport, elapsedMs: number): boolean {
  if (sent === null) return true;
  if (sent.clock !== next.clock || sent.round !== next.round || sent.failing !== next.failing) return true;
  if ((sent.lastGoodAt === null) !== (next.lastGoodAt === null)) return true;
  if ((sent.secondsToDraw === null) !== (next.secondsToDraw === null)) return true;
  if (sent.secondsToDraw !== null && next.secondsToDraw !== null) {
    const expected = sent.secondsToDraw - Math.floor(elapsedMs / 1000);
    return Math.abs(next.secondsToDraw - expected) > 1;
  }
  return false;
}
