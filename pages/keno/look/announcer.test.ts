import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Jackpot } from '../data/models';
import { jackpot } from '../testing/fakeServer';
import { WinnerAnnouncer } from './announcer';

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
