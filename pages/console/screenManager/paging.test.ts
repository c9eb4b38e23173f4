import { describe, it, expect } from 'vitest';
import { nextNumber, previousNumber } from './paging';

describe('carousel paging', () => {
  it.each([
    // current, count, previous, next
    [1, 3, 3, 2],
    [2, 3, 1, 3],
    [3, 3, 2, 1],
    [1, 1, 1, 1],
    // The list shrank under the current number ("3/2").
    [3, 2, 2, 1],
    [5, 2, 2, 1],
    // No monitors: the counter stays at "1/0".
    [1, 0, 1, 1],
  ])('from %i of %i: previous %i, next %i', (current, count, prev, next) => {
    expect(previousNumber(current, count)).toBe(prev);
    expect(nextNumber(current, count)).toBe(next);
  });
});
