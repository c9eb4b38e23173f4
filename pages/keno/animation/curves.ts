// The two tween curves as exact CSS easings (x(t) = t, so these are the curves, not fits).

/** 1 − (1 − p)² */
export const EASE_OUT_QUAD = 'cubic-bezier(0.3333, 0.6667, 0.6667, 1)';
/** 1 + 2.7(p − 1)³ + 1.7(p − 1)²: overshoots by about 10 % before settling. */
export const EASE_OUT_BACK = 'cubic-bezier(0.3333, 1.5667, 0.6667, 1)';
