/** Seconds in one round, as the progress bar counts it. */
export const ROUND_SECONDS = 240;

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
