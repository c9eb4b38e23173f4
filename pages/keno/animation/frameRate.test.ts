import { describe, expect, it } from 'vitest';
import { EASE_OUT_QUAD } from './curves';
import { atFrameRate } from './frameRate';
import { boardSteps, showcaseSteps, stripSteps } from './schedule';

describe('a tween kept to a frame rate', () => {
  it('moves a two-keyframe tween’s curve into its keyframes and steps its progress once a frame', () => {
    const [ball] = stripSteps(1, 1000, 50, true);
    const { keyframes, options } = atFrameRate(ball.keyframes, ball.options, 30);
    expect(options).toEqual({ ...ball.options, easing: 'steps(30, end)' });
    expect(keyframes).toEqual([{ ...ball.keyframes[0], easing: EASE_OUT_QUAD }, ball.keyframes[1]]);
    // The caller's keyframes stay as they were.
    expect(ball.keyframes[0].easing).toBeUndefined();
  });

  it('keeps per-keyframe curves and steps the whole of a longer tween', () => {
    const [ball] = showcaseSteps(1, true);
    const { keyframes, options } = atFrameRate(ball.keyframes, ball.options, 30);
    expect(keyframes).toBe(ball.keyframes);
    expect(options.easing).toBe('steps(45, end)'); // 1.5 s
    expect([options.delay, options.duration, options.fill]).toEqual([0, 1500, 'forwards']);
  });

  const [cell] = boardSteps(1, false);
  it.each([
    ['no ceiling', cell.keyframes, cell.options, 0],
    ['a ceiling below zero', cell.keyframes, cell.options, -30],
    ['a tween shorter than two frames', cell.keyframes, { ...cell.options, duration: 40 }, 30],
    ['no duration', cell.keyframes, { easing: EASE_OUT_QUAD }, 30],
    ['a repeating tween', cell.keyframes, { ...cell.options, iterations: 3 }, 30],
    [
      'an effect-wide curve over three keyframes',
      [{ opacity: 0 }, { opacity: 1 }, { opacity: 0 }],
      { duration: 1000, easing: EASE_OUT_QUAD },
      30,
    ],
    [
      'a curve already on the first keyframe',
      [{ opacity: 0, easing: 'linear' }, { opacity: 1 }],
      { duration: 1000, easing: EASE_OUT_QUAD },
      30,
    ],
  ])('leaves %s as it is', (_, keyframes, options, fps) => {
    const out = atFrameRate(keyframes as Keyframe[], options as KeyframeAnimationOptions, fps as number);
    expect(out.keyframes).toBe(keyframes);
    expect(out.options).toBe(options);
  });

  it('steps a linear tween without touching its keyframes', () => {
    const kf = [{ opacity: 0 }, { opacity: 1 }];
    const out = atFrameRate(kf, { duration: 500, easing: 'linear' }, 30);
    expect(out.keyframes).toBe(kf);
    expect(out.options.easing).toBe('steps(15, end)');
  });
});
