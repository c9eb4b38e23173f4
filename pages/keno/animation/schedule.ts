// What each component animates in one run: keyframes and timing per ball, no DOM.
import { EASE_OUT_BACK, EASE_OUT_QUAD } from './curves';

export const BALL_INTERVAL_MS = 1000;
export const MOVE_MS = 1000;
export const SETTLE_MS = 500;
export const SHRINK_MS = 500;

export interface Step {
  /** Position of the ball in the game's list. */
  index: number;
  keyframes: Keyframe[];
  options: KeyframeAnimationOptions;
}

const GREEN = '#65a568';
const WHITE = '#ffffff';
const YELLOW = '#f7da50';
const BROWN = '#6a1f1a';

/** Strip: balls slide (or, drawn, roll in from the right end) to i × ball width. */
export function stripSteps(count: number, areaWidth: number, ballWidth: number, animated: boolean): Step[] {
  return Array.from({ length: count }, (_, i) => {
    const to = `translateX(${i * ballWidth}px)`;
    if (!animated) {
      return {
        index: i,
        keyframes: [{ transform: 'translateX(0px)' }, { transform: to }],
        options: { duration: SETTLE_MS, easing: EASE_OUT_QUAD, fill: 'forwards' },
      };
    }
    return {
      index: i,
      keyframes: [
        { transform: `translateX(${areaWidth - ballWidth}px) rotate(0deg)`, opacity: 0 },
        { transform: `${to} rotate(-720deg)`, opacity: 1 },
      ],
      // `both`: invisible at the right end while waiting for its turn.
      options: { delay: i * BALL_INTERVAL_MS, duration: MOVE_MS, easing: EASE_OUT_QUAD, fill: 'both' },
    };
  });
}

/** Board: the drawn numbers' cells turn yellow, all at once or one per second. */
export function boardSteps(count: number, animated: boolean): Step[] {
  return Array.from({ length: count }, (_, i) =>
    animated
      ? {
          index: i,
          keyframes: [
            { backgroundColor: GREEN, color: WHITE, fontWeight: '400' },
            { backgroundColor: YELLOW, color: BROWN, fontWeight: '500' },
          ],
          options: { delay: i * BALL_INTERVAL_MS, duration: MOVE_MS, easing: EASE_OUT_QUAD, fill: 'both' },
        }
      : {
          index: i,
          keyframes: [
            { backgroundColor: GREEN, color: WHITE },
            { backgroundColor: YELLOW, color: BROWN },
          ],
          options: { duration: SETTLE_MS, easing: EASE_OUT_QUAD, fill: 'forwards' },
        },
  );
}

/**
 * Showcase, drawn games only: ball i grows over 1 s, then shrinks over 0.5 s, both back
 * ease-out. One animation per ball, the curve given per segment: the compositor runs a single
 * transform and opacity animation per element, not two overlapping ones. Without the flag
 * nothing runs: the balls keep their styled state, hidden.
 */
export function showcaseSteps(count: number, animated: boolean): Step[] {
  if (!animated) return [];
  const hidden = { transform: 'scale(0)', opacity: 0 };
  const shown = { transform: 'scale(1)', opacity: 1 };
  const total = MOVE_MS + SHRINK_MS;
  return Array.from({ length: count }, (_, i) => ({
    index: i,
    keyframes: [
      { ...hidden, offset: 0, easing: EASE_OUT_BACK },
      { ...shown, offset: MOVE_MS / total, easing: EASE_OUT_BACK },
      { ...hidden, offset: 1 },
    ],
    options: { delay: i * BALL_INTERVAL_MS, duration: total, fill: 'forwards' as const },
  }));
}
