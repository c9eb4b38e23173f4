// Countdown maths of the round clock.

export const TICK_MS = 1000;
/** A tick lands this long after the second it is for begins, so it reads the new second. */
export const BOUNDARY_MARGIN_MS = 2;
export const POST_DRAW_DELAY_MS = 3000;
export const FOLLOW_UP_DELAY_MS = 18000;
export const INITIAL_TIMER = '00:00';

export interface Countdown {
  /** The text to show, or null to keep the text already shown. */
  text: string | null;
  /** Less than one second remains (or the draw time has passed). */
  due: boolean;
}

const pad = (n: number): string => String(n).padStart(2, '0');

/** Time left until `endedAt` on the corrected clock (local time minus the offset). */
export function remainingMs(endedAt: string, localNow: number, offset: number): number {
  return Date.parse(endedAt) - (localNow - offset);
}

export function countdown(diff: number): Countdown {
  if (Number.isNaN(diff)) return { text: null, due: false };
  const minutes = Math.floor(diff / 60000);
  // `%` keeps the sign of diff: past the draw time both parts are ≤ 0.
  const seconds = Math.floor((diff % 60000) / 1000);
  const text = minutes >= 0 && seconds >= 0 ? `${pad(minutes)}:${pad(seconds)}` : null;
  return { text, due: minutes <= 0 && seconds <= 0 };
}

/**
 * How long until the countdown's text must change: until the time left (`diff`, on the
 * corrected clock) next crosses a whole second, plus a small margin. Past the draw time the
 * seconds keep their rhythm; an unreadable `diff` ticks once a second.
 */
export function nextTickDelay(diff: number): number {
  if (!Number.isFinite(diff)) return TICK_MS;
  const intoSecond = ((diff % TICK_MS) + TICK_MS) % TICK_MS;
  return intoSecond + BOUNDARY_MARGIN_MS;
}
