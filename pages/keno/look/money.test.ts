import { describe, expect, it } from 'vitest';
import { formatAmount } from './money';

describe('amount format', () => {
  it('uses the system locale with at most three decimals', () => {
    const expected = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 }).format(1234567.8912);
    expect(formatAmount(1234567.8912)).toBe(expected);
    expect(formatAmount(2.5)).toBe(new Intl.NumberFormat().format(2.5));
  });
});
