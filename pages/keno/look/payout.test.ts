import { describe, expect, it } from 'vitest';
import { PAYOUTS, payoutCell } from './payout';

describe('payout cells', () => {
  const cells = PAYOUTS.flatMap((row, matched) => row.map((v) => payoutCell(v, matched)));

  it('shows "-" on dark green in 68 of the 110 value cells', () => {
    const dashes = cells.filter((c) => c.text === '-');
    expect(cells).toHaveLength(110);
    expect(dashes).toHaveLength(68);
    expect(dashes.every((c) => c.tone === 'bg-[#166534]')).toBe(true);
  });

  it('gives the first row values only for 7 to 10 numbers selected', () => {
    expect(PAYOUTS[0].map((v, i) => payoutCell(v, 0).text + '@' + (i + 1)).filter((t) => !t.startsWith('-'))).toEqual([
      '1@7',
      '1@8',
      '2@9',
      '2@10',
    ]);
  });

  it.each([
    [3.5, 1, '3.5', 'bg-[#16a34a] text-white'],
    [10000, 10, '10000', 'bg-[#fde047] text-[#713f12]'],
    [50, 3, '50', 'bg-[#16a34a] text-white'],
    [1, 0, '1', 'bg-[#fde047] text-[#713f12]'],
  ])('%d in row %d shows %s with %s', (value, matched, text, tone) => {
    expect(payoutCell(value, matched)).toEqual({ text, tone });
  });
});
