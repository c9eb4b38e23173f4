import { describe, expect, it } from 'vitest';
import { BOUNDARY_MARGIN_MS as M, countdown, nextTickDelay, remainingMs } from './tick';

describe('countdown', () => {
  it.each([
    ['61 s', 61_000, '01:01', false],
    ['59.2 s', 59_200, '00:59', false],
    ['four minutes', 240_000, '04:00', false],
    ['7.9 s', 7_900, '00:07', false],
    ['exactly 1 s', 1_000, '00:01', false],
    ['0.4 s', 400, '00:00', true],
    ['the draw time itself', 0, '00:00', true],
    ['100 minutes', 6_000_000, '100:00', false],
    ['0.5 s past the draw time', -500, null, true],
    ['exactly one minute past', -60_000, null, true],
    ['ten minutes past', -600_400, null, true],
  ])('%s → %s', (_, diff, text, due) => {
    expect(countdown(diff)).toEqual({ text, due });
  });

  it('shows nothing and is never due for an unreadable draw time', () => {
    expect(countdown(remainingMs('not a date', Date.now(), 0))).toEqual({ text: null, due: false });
    expect(countdown(remainingMs(undefined as unknown as string, Date.now(), 0))).toEqual({ text: null, due: false });
  });

  it('corrects the local clock by the offset (local 2.5 s ahead)', () => {
    const local = Date.parse('2025-03-01T12:00:00.000Z');
    const endedAt = new Date(local - 2500 + 61_000).toISOString();
    expect(countdown(remainingMs(endedAt, local, 2500)).text).toBe('01:01');
    expect(countdown(remainingMs(endedAt, local, 0)).text).toBe('00:58');
  });
});

describe('next tick', () => {
  it.each([
    ['just into a second (41.999 s left)', 41_999, 999 + M],
    ['half way through one', 41_500, 500 + M],
    ['on a boundary (41 s left)', 41_000, M],
    ['under a second left', 400, 400 + M],
    ['on the draw time', 0, M],
    ['0.3 s past the draw time', -300, 700 + M],
    ['exactly a second past', -1_000, M],
    ['100 minutes less 0.25 s', 5_999_750, 750 + M],
    ['an unreadable draw time', NaN, 1000],
  ])('%s: in %s ms', (_, diff, delay) => {
    expect(nextTickDelay(diff)).toBe(delay);
  });

  it('lands just past the next boundary, where the shown second is one less, whatever the phase', () => {
    for (let diff = 200_000; diff > -3_000; diff -= 37) {
      const at = diff - nextTickDelay(diff);
      expect(at).toBe(Math.floor(diff / 1000) * 1000 - M);
    }
  });
});
