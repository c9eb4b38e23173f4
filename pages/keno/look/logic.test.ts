import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Jackpot } from '../data/models';
import { jackpot } from '../testing/fakeServer';
import { WinnerAnnouncer } from './announcer';
import { formatAmount } from './money';
import { PAYOUTS, payoutCell } from './payout';
import { progressWidth } from './progress';

describe('progress bar width', () => {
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
  });
});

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

describe('amount format', () => {
  it('uses the system locale with at most three decimals', () => {
    const expected = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 }).format(1234567.8912);
    expect(formatAmount(1234567.8912)).toBe(expected);
    expect(formatAmount(2.5)).toBe(new Intl.NumberFormat().format(2.5));
  });
});

describe('winner announcement', () => {
  let shown: boolean[];
  let a: WinnerAnnouncer;
  const state = () => shown[shown.length - 1] ?? false;

  beforeEach(() => {
    vi.useFakeTimers();
    shown = [];
    a = new WinnerAnnouncer((s) => shown.push(s));
  });
  afterEach(() => {
    a.dispose();
    vi.useRealTimers();
  });

  it('shows a winner for 15 s', () => {
    a.receive(jackpot({ ticketId: 't1' }));
    expect(state()).toBe(true);
    vi.advanceTimersByTime(14_999);
    expect(state()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(state()).toBe(false);
  });

  it('a second winner 10 s later keeps it up until 15 s after the second', () => {
    a.receive(jackpot({ ticketId: 't1' }));
    vi.advanceTimersByTime(10_000);
    a.receive(jackpot({ ticketId: 't2' }));
    vi.advanceTimersByTime(14_999);
    expect(state()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(state()).toBe(false);
  });

  it('a record without a ticket neither hides nor extends it', () => {
    a.receive(jackpot({ ticketId: 't1' }));
    vi.advanceTimersByTime(10_000);
    a.receive(jackpot({ ticketId: '' }));
    expect(state()).toBe(true);
    vi.advanceTimersByTime(5_000);
    expect(state()).toBe(false);
  });

  it('the same record again is not announced again', () => {
    const record: Jackpot = jackpot({ ticketId: 't1' });
    a.receive(record);
    vi.advanceTimersByTime(15_000);
    a.receive(record);
    expect(shown).toEqual([true, false]);
  });

  it('a ticket already announced that comes back after another record is not announced again', () => {
    a.receive(jackpot({ ticketId: 't1' }));
    vi.advanceTimersByTime(15_000);
    a.receive(jackpot());
    a.receive(jackpot({ ticketId: 't1' }));
    expect(shown).toEqual([true, false]);
  });

  it('a record without a ticket shows nothing; going away cancels the hide timer', () => {
    a.receive(jackpot());
    expect(shown).toEqual([]);
    a.receive(jackpot({ ticketId: 't' }));
    a.dispose();
    vi.advanceTimersByTime(20_000);
    expect(shown).toEqual([true]);
  });
});
