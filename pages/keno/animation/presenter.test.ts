import { describe, expect, it } from 'vitest';
import { DEFAULT_LAST_GAME, type LastGame } from '../data/models';
import { game } from '../testing/fakeServer';
import { DrawPresenter } from './presenter';

const g1 = game('g1', { balls: [5, 9] });
const g2 = game('g2', { balls: [70, 3] });
const entry = (g = g1, animation = false): LastGame => ({ game: g, animation });

/** Each entry in turn, and what the draw components do with it: keep, show or animate. */
describe('draw presenter', () => {
  it.each<[string, LastGame[], string[]]>([
    [
      'page start: the default game, then the last game in its final state',
      [DEFAULT_LAST_GAME, entry()],
      ['show', 'show'],
    ],
    [
      'a draw, then refetches of the same game without the flag',
      [entry(), entry(g2, true), entry(g2), entry(g2)],
      ['show', 'animate', 'keep', 'keep'],
    ],
    ['the draw published for a game already on the board', [entry(), entry(g1, true)], ['show', 'keep']],
    [
      'an equal copy of the game on the board, with the flag',
      [entry(g2, true), entry(structuredClone(g2), true)],
      ['animate', 'keep'],
    ],
    [
      'a game shown before comes back with the flag',
      [entry(), entry(g2, true), entry(g1, true)],
      ['show', 'animate', 'show'],
    ],
    [
      'the same game with other balls is shown again, not animated',
      [entry(g2, true), entry({ ...g2, balls: [1] }, true)],
      ['animate', 'show'],
    ],
    ['the default game never animates', [entry(), { ...DEFAULT_LAST_GAME, animation: true }], ['show', 'show']],
  ])('%s', (_, entries, expected) => {
    const p = new DrawPresenter();
    const seen = entries.map((e) => {
      const run = p.next(e);
      return run === null ? 'keep' : run.animate ? 'animate' : 'show';
    });
    expect(seen).toEqual(expected);
  });
});
