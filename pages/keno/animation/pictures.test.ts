import { describe, expect, it, vi } from 'vitest';
import { predecode } from './pictures';

const picture = (decode?: () => Promise<void>) => {
  const img = document.createElement('img');
  if (decode) Object.defineProperty(img, 'decode', { value: vi.fn(decode) });
  return img;
};

describe('predecode', () => {
  it('asks every picture to decode and settles when all have, failed ones included', async () => {
    const pictures = [picture(() => Promise.resolve()), picture(() => Promise.reject(new Error('broken')))];
    await expect(predecode(pictures)).resolves.toBeUndefined();
    for (const img of pictures) expect(img.decode).toHaveBeenCalledTimes(1);
  });

  it('leaves pictures alone in an engine without decode', async () => {
    await expect(predecode([picture()])).resolves.toBeUndefined();
  });
});
