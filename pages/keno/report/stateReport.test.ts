import { describe, expect, it } from 'vitest';
import { readDisplayStateReport, type DisplayStateReport } from '@shared/displayState';
import type { ClockState } from '../clock/drawCycle';
import { afterAnswer, deriveReport, NO_REQUESTS, reportChanged, secondsOf } from './stateReport';

const report = (over: Partial<DisplayStateReport> = {}): DisplayStateReport => ({
  clock: 'counting',
  round: '128',
  secondsToDraw: 134,
  lastGoodAt: 1_000,
  failing: false,
  ...over,
});

describe('deriveReport', () => {
  it.each<[ClockState, string, DisplayStateReport['clock'], number | null]>([
    ['waiting', '00:00', 'no-data', null],
    ['counting', '02:14', 'counting', 134],
    ['counting', '100:00', 'counting', 6000],
    ['counting', '00:00', 'counting', 0],
    ['due', '00:00', 'drawing', null],
    ['drawing', '00:00', 'drawing', null],
    ['settling', '00:00', 'drawing', null],
    ['stalled', '00:00', 'waiting', null],
  ])('clock %s showing %s is %s with %s s to the draw', (state, timer, clock, seconds) => {
    const r = deriveReport({ clock: state, timer, round: '7', health: NO_REQUESTS });
    expect(r).toEqual({ clock, round: '7', secondsToDraw: seconds, lastGoodAt: null, failing: false });
    // What the display sends is what the console reads back.
    expect(readDisplayStateReport(JSON.parse(JSON.stringify(r)))).toEqual(r);
  });

  it('carries how the requests went and nothing else', () => {
    let health = afterAnswer(NO_REQUESTS, true, 5_000);
    health = afterAnswer(health, false, 9_000);
    const r = deriveReport({ clock: 'counting', timer: '01:00', round: '9', health });
    expect(r).toEqual({ clock: 'counting', round: '9', secondsToDraw: 60, lastGoodAt: 5_000, failing: true });
    expect(Object.keys(r).sort()).toEqual(['clock', 'failing', 'lastGoodAt', 'round', 'secondsToDraw']);
    expect(afterAnswer(health, true, 12_000)).toEqual({ lastGoodAt: 12_000, failing: false });
  });

  it.each(['', 'xx:yy', '1:5', '-01:00', '02:60'])('reads no seconds from the text %j', (timer) => {
    expect(secondsOf(timer)).toBeNull();
  });
});

describe('reportChanged', () => {
  it.each<[string, DisplayStateReport | null, DisplayStateReport, number, boolean]>([
    ['the first report', null, report(), 0, true],
    ['the same state, the countdown running on', report(), report({ secondsToDraw: 124 }), 10_400, false],
    ['the countdown one second off (tick timing)', report(), report({ secondsToDraw: 125 }), 10_000, false],
    ['a new game: the countdown jumps', report(), report({ secondsToDraw: 200 }), 10_000, true],
    ['a corrected clock moves the countdown back', report(), report({ secondsToDraw: 131 }), 0, true],
    ['another clock state', report(), report({ clock: 'drawing', secondsToDraw: null }), 1_000, true],
    ['another round', report(), report({ round: '129' }), 0, true],
    ['requests start failing', report(), report({ failing: true }), 0, true],
    ['a later good answer only', report(), report({ lastGoodAt: 9_000 }), 0, false],
    ['the first good answer', report({ lastGoodAt: null }), report(), 0, true],
    [
      'no data, still none',
      report({ clock: 'no-data', secondsToDraw: null }),
      report({ clock: 'no-data', secondsToDraw: null }),
      60_000,
      false,
    ],
  ])('%s → %s', (_, sent, next, elapsed, changed) => {
    expect(reportChanged(sent, next, elapsed)).toBe(changed);
  });
});

describe('readDisplayStateReport', () => {
  it.each<[string, unknown, DisplayStateReport | null]>([
    ['not an object', 'counting', null],
    ['null', null, null],
    ['an unknown clock', { ...report(), clock: 'exploding' }, null],
    ['no failing flag', { ...report(), failing: 'no' }, null],
    ['a round that is not text', { ...report(), round: 128 }, report({ round: '' })],
    ['a very long round', { ...report(), round: 'x'.repeat(500) }, report({ round: 'x'.repeat(16) })],
    ['negative or odd seconds', { ...report(), secondsToDraw: -5 }, report({ secondsToDraw: null })],
    ['fractional seconds', { ...report(), secondsToDraw: 12.7 }, report({ secondsToDraw: 12 })],
    [
      'seconds while not counting',
      { ...report(), clock: 'waiting' },
      report({ clock: 'waiting', secondsToDraw: null }),
    ],
    ['a time that is not one', { ...report(), lastGoodAt: 'ayer' }, report({ lastGoodAt: null })],
    ['extra members', { ...report(), token: 'secret', error: 'boom' }, report()],
  ])('%s', (_, payload, expected) => {
    expect(readDisplayStateReport(payload)).toEqual(expected);
  });
});
