import { describe, it, expect, vi, afterEach } from 'vitest';
import { decodeTime } from 'ulid';
import { displayWindowLabel, gameNameInLabel, newUlid } from './windowLabel';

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

describe('game name in a display window label', () => {
  it.each([
    ['a label made here', displayWindowLabel(12, 'VUZA4ZUV'), 'VUZA4ZUV'],
    ['a name with underscores', displayWindowLabel(1, 'KENO_FAST_1'), 'KENO_FAST_1'],
    ['no ULID at the end', 'screen_1_VUZA4ZUV', null],
    ['a ULID with a letter it never uses', 'screen_1_VUZA4ZUV_01J0000000000000000000000U', null],
    ['no panel number', 'screen_x_VUZA4ZUV_01J00000000000000000000000', null],
    ['an identification window', 'monitor_1', null],
  ])('%s', (_case, label, name) => {
    expect(gameNameInLabel(label)).toBe(name);
  });
});
