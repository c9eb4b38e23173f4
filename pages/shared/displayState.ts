// What a display window tells the console about itself: sent by the display page to its own
// label over the host's cross-window events, heard by the screen panel that projects it.
// It carries the display's own state only: no token, no server message.

import { EVENTS, ROUND_SECONDS } from './facts';

export const DISPLAY_STATE_EVENT = EVENTS.displayState;

/** What the display's clock is doing. */
export type DisplayClock = 'counting' | 'drawing' | 'waiting' | 'no-data';

export interface DisplayStateReport {
  clock: DisplayClock;
  /** The round the display shows ('' when it shows none). */
  round: string;
  /** Whole seconds left to the draw as the display shows them, while counting; else null. */
  secondsToDraw: number | null;
  /** When the display last got a good answer from the game server (ms since 1970), or null. */
  lastGoodAt: number | null;
  /** The display's latest request to the game server failed. */
  failing: boolean;
}

/** A display counts a round as one round length; one that stays silent longer is taken as stuck. */
export const ROUND_MS = ROUND_SECONDS * 1000;

/** Longest round text a report carries; longer ones are cut. */
export const ROUND_TEXT_MAX = 16;

const CLOCKS: readonly DisplayClock[] = ['counting', 'drawing', 'waiting', 'no-data'];

const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;

/**
 * A report as it arrived from another window, checked field by field; null when it is not a
 * report. Anything odd in it is dropped rather than shown.
 */
export function readDisplayStateReport(payload: unknown): DisplayStateReport | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const p = payload as Record<string, unknown>;
  if (!CLOCKS.includes(p.clock as DisplayClock)) return null;
  if (typeof p.failing !== 'boolean') return null;
  const round = typeof p.round === 'string' ? p.round.slice(0, ROUND_TEXT_MAX) : '';
  const seconds = isTime(p.secondsToDraw) ? Math.floor(p.secondsToDraw) : null;
  return {
    clock: p.clock as DisplayClock,
    round,
    secondsToDraw: p.clock === 'counting' ? seconds : null,
    lastGoodAt: isTime(p.lastGoodAt) ? p.lastGoodAt : null,
    failing: p.failing,
  };
}
