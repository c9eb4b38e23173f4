import { describe, it, expect, vi, afterEach } from 'vitest';
import { decodeTime } from 'ulid';
import { displayWindowLabel, newUlid } from './windowLabel';

afterEach(() => vi.restoreAllMocks());

describe('display window label', () => {
  it('is screen_<number>_<game>_<ULID> with a time prefix of now', () => {
    const before = Date.now();
    const label = displayWindowLabel(2, 'VUZA4ZUV');
    const after = Date.now();
    expect(label).toMatch(/^screen_2_VUZA4ZUV_[0-9A-HJKMNP-TV-Z]{26}$/);
    const t = decodeTime(label.slice(-26));
    expect(t).toBeGreaterThanOrEqual(before);
    expect(t).toBeLessThanOrEqual(after);
  });

  it.each([
    [0, '0000000000000000'],
    [255, 'ZZZZZZZZZZZZZZZZ'],
  ])('takes its random part from crypto.getRandomValues (bytes of %i)', (byte, random) => {
    vi.spyOn(crypto, 'getRandomValues').mockImplementation((a: ArrayBufferView) => {
      (a as Uint8Array).fill(byte);
      return a;
    });
    expect(newUlid(1)).toBe('0000000001' + random);
  });
});
