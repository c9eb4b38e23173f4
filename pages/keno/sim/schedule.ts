// The seeded schedule of disturbances a simulated display meets: many of them placed in the
// seconds around a draw, where the draw cycle's own timers and fetches are in flight.
import { ANSWER_FAULTS, TRANSFER_TIMEOUT_MS, type AnswerFault } from './gameServerModel';
import type { Random } from '@shared/testing/random';

export type DisturbanceKind =
  | 'blip' // the page goes offline and back; nothing reaches the server meanwhile
  | 'hidden' // the page is hidden, then shown again
  | 'answers' // a share of the answers fail (500, time-out, body-less 200, not JSON)
  | 'slow' // every answer takes this long (past 20 s the host times out)
  | 'sntp' // the time offset command fails
  | 'clock-jump' // the local clock jumps; the next offset measures the new difference
  | 'down' // the game server is down for a while
  | 'restart'; // the game server restarts (down for a few seconds)

export interface Disturbance {
  kind: DisturbanceKind;
  /** Start and length, in ms of true time since the page started. */
  at: number;
  ms: number;
  mode?: AnswerFault;
  share?: number;
  latency?: number;
  jump?: number;
  /** The offset command fails only after its 3 s SNTP time-out. */
  slowFail?: boolean;
}

const KINDS: readonly DisturbanceKind[] = [
  'blip',
  'blip',
  'blip',
  'hidden',
  'answers',
  'answers',
  'slow',
  'sntp',
  'clock-jump',
  'down',
  'restart',
];

/** How long after a clock jump the countdown may be off: the next offset refresh, and a tick. */
export const JUMP_SETTLES_MS = 7_000;

function make(rng: Random, kind: DisturbanceKind, at: number): Disturbance {
  switch (kind) {
    case 'blip':
      return { kind, at, ms: rng.range(100, 4000) };
    case 'hidden':
      return { kind, at, ms: rng.range(500, 90_000) };
    case 'answers':
      return {
        kind,
        at,
        ms: rng.range(1000, 60_000),
        mode: rng.pick(ANSWER_FAULTS),
        share: rng.chance(0.5) ? 1 : rng.range(0.2, 0.9),
      };
    case 'slow':
      return { kind, at, ms: rng.range(3000, 60_000), latency: rng.range(1500, 35_000) };
    case 'sntp':
      return { kind, at, ms: rng.range(3000, 60_000), slowFail: rng.chance(0.5) };
    case 'clock-jump':
      return { kind, at, ms: 0, jump: (rng.chance(0.5) ? 1 : -1) * rng.range(300, 15_000) };
    case 'down':
      return { kind, at, ms: rng.range(3000, 200_000) };
    case 'restart':
      return { kind, at, ms: rng.range(300, 5000) };
  }
}

/**
 * Disturbances within [0, until): none for some seeds, else a handful, half of them near a
 * draw time (from 3 s before it to 25 s after). Two of the same kind never overlap.
 */
export function makeSchedule(
  rng: Random,
  until: number,
  drawTimes: (from: number, to: number) => number[],
): Disturbance[] {
  if (rng.chance(0.1)) return [];
  const draws = drawTimes(0, until);
  const out: Disturbance[] = [];
  const count = rng.int(2, 14);
  for (let i = 0; i < count * 3 && out.length < count; i++) {
    const kind = rng.pick(KINDS);
    const near = draws.length > 0 && rng.chance(0.5);
    const at = near ? rng.pick(draws) + rng.range(-3000, 25_000) : rng.range(0, until);
    if (at < 0 || at >= until) continue;
    const d = make(rng, kind, at);
    d.ms = Math.min(d.ms, until - at);
    const clash = out.some((o) => o.kind === d.kind && o.at < d.at + d.ms + 1 && d.at < o.at + o.ms + 1);
    if (!clash) out.push(d);
  }
  return out.sort((a, b) => a.at - b.at);
}

/**
 * The end of the window a disturbance unsettles: a clock jump until the next offset, and a
 * slow or timed-out answer until the host gives up on the last request sent meanwhile.
 */
export function disturbedUntil(d: Disturbance): number {
  if (d.kind === 'clock-jump') return d.at + JUMP_SETTLES_MS;
  const hangs = d.kind === 'slow' || (d.kind === 'answers' && d.mode === 'timeout');
  return d.at + d.ms + (hangs ? TRANSFER_TIMEOUT_MS : 0);
}
