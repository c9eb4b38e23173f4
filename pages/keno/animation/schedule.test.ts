import { describe, expect, it } from 'vitest';
import { EASE_OUT_BACK, EASE_OUT_QUAD } from './curves';
import { boardSteps, showcaseSteps, stripSteps } from './schedule';

const timing = (s: { options: KeyframeAnimationOptions }) => [
  s.options.delay ?? 0,
  s.options.duration,
  s.options.easing,
];

describe('the two curves', () => {
  // A cubic-bezier with x1 = 1/3, x2 = 2/3 has x(t) = t, so y(t) is the curve itself.
  const bezierY = (y1: number, y2: number, t: number) => 3 * (1 - t) ** 2 * t * y1 + 3 * (1 - t) * t ** 2 * y2 + t ** 3;
  const numbers = (css: string) => css.match(/[\d.]+/g)!.map(Number);

  it.each([
    ['quadratic ease-out', EASE_OUT_QUAD, (p: number) => 1 - (1 - p) ** 2],
    ['back ease-out 1.7', EASE_OUT_BACK, (p: number) => 1 + 2.7 * (p - 1) ** 3 + 1.7 * (p - 1) ** 2],
  ])('%s', (_, css, f) => {
    const [x1, y1, x2, y2] = numbers(css);
    expect([x1, x2]).toEqual([0.3333, 0.6667]);
    for (const p of [0.1, 0.25, 0.5, 0.75, 0.9]) expect(bezierY(y1, y2, p)).toBeCloseTo(f(p), 3);
  });
});

describe('strip schedule', () => {
  it('without the flag slides every ball at once to i × width in 0.5 s, visible', () => {
    const steps = stripSteps(3, 1000, 50, false);
    expect(steps.map(timing)).toEqual(Array(3).fill([0, 500, EASE_OUT_QUAD]));
    expect(steps.map((s) => s.keyframes[1].transform)).toEqual([
      'translateX(0px)',
      'translateX(50px)',
      'translateX(100px)',
    ]);
    expect(steps.every((s) => s.keyframes.every((k) => k.opacity === undefined))).toBe(true);
  });

  it('with the flag rolls ball i in from the right end from i s, over 1 s, two turns anticlockwise', () => {
    const steps = stripSteps(20, 1000, 50, true);
    expect(steps.map(timing)).toEqual(steps.map((_, i) => [i * 1000, 1000, EASE_OUT_QUAD]));
    expect(steps[19].keyframes).toEqual([
      { transform: 'translateX(950px) rotate(0deg)', opacity: 0 },
      { transform: 'translateX(950px) rotate(-720deg)', opacity: 1 },
    ]);
    expect(steps[2].keyframes[1].transform).toBe('translateX(100px) rotate(-720deg)');
    // Waiting balls hold the first frame: invisible at the right end.
    expect(steps.every((s) => s.options.fill === 'both')).toBe(true);
    const lastSettles = (steps[19].options.delay as number) + (steps[19].options.duration as number);
    expect(lastSettles).toBe(20_000);
  });
});

describe('board schedule', () => {
  it('without the flag turns every drawn cell yellow at once in 0.5 s, weight unchanged', () => {
    const steps = boardSteps(4, false);
    expect(steps.map(timing)).toEqual(Array(4).fill([0, 500, EASE_OUT_QUAD]));
    expect(steps[0].keyframes[1]).toEqual({ backgroundColor: '#f7da50', color: '#6a1f1a' });
  });

  it('with the flag starts green and white, and cell i turns yellow, brown and 500 from i s over 1 s', () => {
    const steps = boardSteps(3, true);
    expect(steps.map(timing)).toEqual([
      [0, 1000, EASE_OUT_QUAD],
      [1000, 1000, EASE_OUT_QUAD],
      [2000, 1000, EASE_OUT_QUAD],
    ]);
    expect(steps[1].keyframes).toEqual([
      { backgroundColor: '#65a568', color: '#ffffff', fontWeight: '400' },
      { backgroundColor: '#f7da50', color: '#6a1f1a', fontWeight: '500' },
    ]);
    expect(steps[1].options.fill).toBe('both');
  });
});

describe('showcase schedule', () => {
  it('without the flag runs nothing', () => {
    expect(showcaseSteps(5, false)).toEqual([]);
  });

  it('with the flag grows ball i from i s over 1 s, then shrinks it over 0.5 s, both back ease-out', () => {
    const steps = showcaseSteps(20, true);
    expect(steps.map((s) => s.index)).toEqual(steps.map((_, i) => i));
    // Each segment of the single animation as [start ms, end ms, easing, from, to].
    const segments = (s: (typeof steps)[number]) => {
      const delay = s.options.delay as number;
      const duration = s.options.duration as number;
      return s.keyframes
        .slice(0, -1)
        .map((k, j) => [
          delay + (k.offset as number) * duration,
          delay + (s.keyframes[j + 1].offset as number) * duration,
          k.easing,
          [k.transform, k.opacity],
          [s.keyframes[j + 1].transform, s.keyframes[j + 1].opacity],
        ]);
    };
    const segs = segments(steps[3]);
    expect(segs.map(([from, to, ...rest]) => [Math.round(from as number), Math.round(to as number), ...rest])).toEqual([
      [3000, 4000, EASE_OUT_BACK, ['scale(0)', 0], ['scale(1)', 1]],
      [4000, 4500, EASE_OUT_BACK, ['scale(1)', 1], ['scale(0)', 0]],
    ]);
    // The whole animation is linear: each segment runs on its own curve only.
    expect(steps.every((s) => s.options.easing === undefined && s.options.fill === 'forwards')).toBe(true);
    const ends = steps.map((s) => (s.options.delay as number) + (s.options.duration as number));
    expect(Math.max(...ends)).toBe(20_500);
  });
});
