import { describe, expect, it } from 'vitest';
import { partialMatchKey } from '@tanstack/solid-query';
import { displayKeys } from './queryKeys';

describe('display cache keys', () => {
  // Filters without `exact` and setQueryDefaults match by prefix: a key that began another
  // would carry its policy and its invalidations over to the other entry.
  it('no key matches another as a prefix', () => {
    const keys = Object.values(displayKeys).map((key) => key());
    for (const [i, a] of keys.entries()) {
      for (const [j, b] of keys.entries()) {
        if (i !== j) expect(partialMatchKey(b, a), `${JSON.stringify(a)} / ${JSON.stringify(b)}`).toBe(false);
      }
    }
  });
});
