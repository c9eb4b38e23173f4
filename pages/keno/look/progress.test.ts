import { describe, expect, it } from 'vitest';
import { progressTransform, progressWidth } from './progress';

describe('progress bar fill', () => {
  it.each([
    ['04:00', 0],
    ['02:00', 50],
    ['03:00', 25],
    ['00:00', 100],
    ['00:30', 87.5],
    ['05:00', 0],
    ['100:00', 0],
  ])('%s → %d %%', (timer, width) => {
    expect(progressWidth(timer)).toBeCloseTo(width, 10);
    expect(progressTransform(timer)).toBe(`scaleX(${width / 100})`);
  });
});
