import { describe, expect, it } from 'vitest';
import { parseDisplayRecord, planRestore, recordOf, sameRecord, type RecordedDisplay } from './displayRecord';

const ID = '01JTEST'.padEnd(25, '0') + '1';
const ID2 = '01JTEST'.padEnd(25, '0') + '2';
const d = (monitor: string, game = 'VUZA4ZUV'): RecordedDisplay => ({ monitor, game });

describe('parseDisplayRecord', () => {
  it.each<[string, unknown, RecordedDisplay[] | null]>([
    ['absent', undefined, []],
    ['an empty list', [], []],
    ['two displays', [d('DUMMY0'), d('RIGHT')], [d('DUMMY0'), d('RIGHT')]],
    ['further members dropped', [{ monitor: 'M', game: 'G', x: 1 }], [d('M', 'G')]],
    ['null', null, null],
    ['a text', 'DUMMY0', null],
    ['an object', { monitor: 'M', game: 'G' }, null],
    ['an entry that is not an object', [d('M'), 3], null],
    ['an entry that is a list', [['M', 'G']], null],
    ['an entry that is null', [null], null],
    ['an empty monitor name', [d('')], null],
    ['a game that is not text', [{ monitor: 'M', game: 7 }], null],
    ['a missing game', [{ monitor: 'M' }], null],
    ['a monitor twice', [d('M'), d('M', 'OTHER')], null],
  ])('%s', (_, value, expected) => {
    expect(parseDisplayRecord(value)).toEqual(expected);
  });
});

describe('recordOf', () => {
  it.each<[string, Array<{ label: string; monitor: string }>, RecordedDisplay[]]>([
    ['nothing listed', [], []],
    [
      'one display per monitor, in listed order',
      [
        { label: `screen_2_VUZA4ZUV_${ID}`, monitor: 'RIGHT' },
        { label: `screen_1_VUZA4ZUV_${ID2}`, monitor: 'DUMMY0' },
      ],
      [d('RIGHT'), d('DUMMY0')],
    ],
    [
      'two windows on one monitor: the last listed counts, at its place',
      [
        { label: `screen_1_OLD_${ID}`, monitor: 'DUMMY0' },
        { label: `screen_2_VUZA4ZUV_${ID}`, monitor: 'RIGHT' },
        { label: `screen_1_VUZA4ZUV_${ID2}`, monitor: 'DUMMY0' },
      ],
      [d('RIGHT'), d('DUMMY0')],
    ],
    [
      'a game name with underscores is kept whole',
      [{ label: `screen_1_A_B_${ID}`, monitor: 'DUMMY0' }],
      [d('DUMMY0', 'A_B')],
    ],
    ['a label of another shape is left out', [{ label: 'monitor_1', monitor: 'DUMMY0' }], []],
  ])('%s', (_, entries, expected) => {
    expect(recordOf(entries)).toEqual(expected);
  });

  it('reads back what it makes', () => {
    const record = recordOf([{ label: `screen_1_VUZA4ZUV_${ID}`, monitor: 'DUMMY0' }]);
    expect(parseDisplayRecord(JSON.parse(JSON.stringify(record)))).toEqual(record);
  });
});

describe('sameRecord', () => {
  it.each<[RecordedDisplay[], RecordedDisplay[], boolean]>([
    [[], [], true],
    [[d('A'), d('B')], [d('A'), d('B')], true],
    [[d('A'), d('B')], [d('B'), d('A')], false],
    [[d('A')], [d('A', 'X')], false],
    [[d('A')], [], false],
  ])('%j and %j: %s', (a, b, same) => {
    expect(sameRecord(a, b)).toBe(same);
  });
});

describe('planRestore', () => {
  it('starts what has its monitor and a known game, in record order, and says why the rest is left', () => {
    const plan = planRestore([d('RIGHT'), d('GONE'), d('DUMMY0', 'NOPE')], ['DUMMY0', 'RIGHT']);
    expect(plan.start.map((s) => [s.monitor, s.game.name, s.game.url])).toEqual([
      ['RIGHT', 'VUZA4ZUV', '/keno/variant_one.html'],
    ]);
    expect(plan.skipped).toEqual([
      { monitor: 'GONE', game: 'VUZA4ZUV', reason: 'monitor' },
      { monitor: 'DUMMY0', game: 'NOPE', reason: 'game' },
    ]);
  });

  it.each<[string, RecordedDisplay[], string[], string[], string[]]>([
    ['nothing recorded', [], ['DUMMY0'], [], []],
    ['no monitors listed', [d('DUMMY0')], [], [], ['DUMMY0']],
    ['both monitors there', [d('DUMMY0'), d('RIGHT')], ['RIGHT', 'DUMMY0'], ['DUMMY0', 'RIGHT'], []],
    ['names compared exactly', [d('right')], ['RIGHT'], [], ['right']],
  ])('%s', (_, record, monitors, started, skipped) => {
    const plan = planRestore(record, monitors);
    expect(plan.start.map((s) => s.monitor)).toEqual(started);
    expect(plan.skipped.map((s) => s.monitor)).toEqual(skipped);
  });
});
