import { describe, it, expect } from 'vitest';
import { catalogueEntry, chooseGame, EMPTY_GAME, GAME_CATALOGUE } from './gameCatalogue';

const KENO = GAME_CATALOGUE[0];

describe('choosing a game', () => {
  it('offers the one keno game', () => {
    expect(GAME_CATALOGUE).toEqual([
      { name: 'VUZA4ZUV', url: '/keno/variant_one.html', image: '/images/keno_variant_one.png' },
    ]);
  });

  it.each([
    ['a catalogue name picks it', EMPTY_GAME, 'VUZA4ZUV', KENO],
    ['picking the chosen entry again clears it', KENO, 'VUZA4ZUV', EMPTY_GAME],
    ['an empty selection clears', KENO, '', EMPTY_GAME],
    ['no selection clears', KENO, null, EMPTY_GAME],
    ['an unknown name keeps the choice', KENO, 'OTHER', KENO],
    ['an unknown name keeps no choice', EMPTY_GAME, 'vuza4zuv', EMPTY_GAME],
  ])('%s', (_case, chosen, value, expected) => {
    expect(chooseGame(chosen, value)).toEqual(expected);
  });
});

describe('catalogue entry by name', () => {
  it.each([
    ['VUZA4ZUV', KENO],
    ['vuza4zuv', EMPTY_GAME],
    ['', EMPTY_GAME],
    [null, EMPTY_GAME],
  ])('%s', (name, expected) => {
    expect(catalogueEntry(name)).toBe(expected);
  });
});
