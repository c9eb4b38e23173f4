import { ROUND_SECONDS } from '@shared/facts';

/**
 * Fill of the progress bar in per cent for a countdown text "mm:ss": 04:00 → 0, 00:00 → 100.
 * More than a round left would be negative; it is shown as an empty bar.
 */
export function progressWidth(timer: string): number {
  const [m, s] = timer.split(':').map((part) => parseInt(part, 10));
  const width = 100 - ((m * 60 + s) / ROUND_SECONDS) * 100;
  if (Number.isNaN(width)) return 100;
  return Math.max(0, width);
}

/**
 * The fill as a horizontal scale of a full-width bar anchored at its left edge. A scale moves
 * on the compositor: the page neither lays out nor paints while the bar grows.
 */
export function progressTransform(timer: string): string {
  return `scaleX(${progressWidth(timer) / 100})`;
}

/** Length of one move of the bar. */
export const PROGRESS_MS = 300;

/** The bar's ease-in-out (Tailwind's `ease-in-out`). */
const EASE_IN_OUT = { x1: 0.4, y1: 0, x2: 0.2, y2: 1 };
export const EASE_IN_OUT_CSS = `cubic-bezier(${EASE_IN_OUT.x1}, ${EASE_IN_OUT.y1}, ${EASE_IN_OUT.x2}, ${EASE_IN_OUT.y2})`;

const bezier = (p1: number, p2: number, u: number) =>
  3 * (1 - u) * (1 - u) * u * p1 + 3 * (1 - u) * u * u * p2 + u ** 3;

/** The moment (0–1 of the transition) at which the ease-in-out curve has covered `part` (0–1). */
export function easeInOutTimeAt(part: number): number {
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 40; i++) {
    const mid = (lo + hi) / 2;
    if (bezier(EASE_IN_OUT.y1, EASE_IN_OUT.y2, mid) < part) lo = mid;
    else hi = mid;
  }
  return bezier(EASE_IN_OUT.x1, EASE_IN_OUT.x2, (lo + hi) / 2);
}

/**
 * Keyframes of the fill growing from scale `from` to `to` over a bar `barPx` device pixels wide,
 * as the eye sees it: the edge moves a whole pixel at each moment the ease-in-out curve takes it
 * past the middle of a pixel, and holds in between, so the compositor only draws a frame when a
 * pixel changes. Empty when the edge stays on the same pixel.
 */
export function progressSteps(from: number, to: number, barPx: number): Keyframe[] {
  const start = Math.round(from * barPx);
  const end = Math.round(to * barPx);
  if (start === end || barPx <= 0) return [];
  const dir = Math.sign(end - start);
  const scale = (px: number) => `scaleX(${px / barPx})`;
  const frames: Keyframe[] = [{ offset: 0, transform: scale(start), easing: 'steps(1, end)' }];
  for (let px = start + dir; px !== end + dir; px += dir) {
    const part = ((px - dir / 2) / barPx - from) / (to - from);
    frames.push({
      offset: Math.min(1, Math.max(0, easeInOutTimeAt(part))),
      transform: scale(px),
      easing: 'steps(1, end)',
    });
  }
  frames.push({ offset: 1, transform: scale(end) });
  return frames;
}

/** One whole-pixel step of a move: when it shows (ms from the start of the move) and where. */
export interface ProgressStep {
  at: number;
  transform: string;
}

/**
 * The moments a move from `from` to `to` changes a pixel of a bar `barPx` device pixels wide,
 * for setting them one by one with timers: the page then changes the bar only when a pixel
 * changes, and nothing runs between steps (an animation asks for every frame of its 0.3 s).
 * The last step is the pixel the move ends on. Empty when the edge stays on its pixel.
 */
export function progressTimeline(from: number, to: number, barPx: number, ms = PROGRESS_MS): ProgressStep[] {
  return progressSteps(from, to, barPx)
    .slice(1, -1)
    .map((f) => ({ at: Number(f.offset) * ms, transform: String(f.transform) }));
}
