import { describe, expect, it } from 'vitest';
import { amountElements, fillPercentage, GREEN, ORANGE, RED, segments } from './meter';

const show = (amount: number) => amountElements(amount).map((e) => (e.kind === 'digit' ? e.text : ','));

describe('fill percentage', () => {
  it.each([
    [37500, 50000, 75],
    [50000, 50000, 100],
    [80000, 50000, 100],
    [0, 50000, 0],
    [0, 0, 0],
    [10, 0, 100],
    [-5, 50000, 0],
    [NaN, 50000, 0],
  ])('value %d of min %d → %d %%', (value, min, p) => {
    expect(fillPercentage(value, min)).toBe(p);
  });
});

describe('segments', () => {
  it('75 %: six full green, one full orange, one half orange, two empty', () => {
    expect(segments(75)).toEqual([
      ...Array(6).fill({ fill: 10, colour: GREEN }),
      { fill: 10, colour: ORANGE },
      { fill: 5, colour: ORANGE },
      { fill: 0, colour: GREEN },
      { fill: 0, colour: GREEN },
    ]);
  });

  it('at or above the minimum: all full, six green, two orange, two red', () => {
    expect(segments(fillPercentage(60000, 50000)).map((s) => [s.fill, s.colour])).toEqual([
      ...Array(6).fill([10, GREEN]),
      [10, ORANGE],
      [10, ORANGE],
      [10, RED],
      [10, RED],
    ]);
  });

  it('an empty jackpot leaves every segment empty and green', () => {
    expect(segments(0).every((s) => s.fill === 0 && s.colour === GREEN)).toBe(true);
  });

  it('a segment the percentage only reaches by its start stays empty', () => {
    expect(segments(80).map((s) => s.fill)).toEqual([10, 10, 10, 10, 10, 10, 10, 10, 0, 0]);
  });
});

describe('amount elements', () => {
  it.each([
    [0, ['0', '0', '0', '0', '0', '0']],
    [999, ['0', '0', '0', '9', '9', '9']],
    [5000, ['0', '5', ',', '0', '0', '0']],
    [250000, ['2', '5', '0', ',', '0', '0', '0']],
    [1234567, ['1', ',', '2', '3', '4', ',', '5', '6', '7']],
    [999.5, ['0', '1', ',', '0', '0', '0']],
    [1234.4, ['0', '1', ',', '2', '3', '4']],
    [NaN, ['0', '0', '0', '0', '0', '0']],
  ])('%d → %j', (amount, expected) => {
    expect(show(amount)).toEqual(expected);
  });
});
