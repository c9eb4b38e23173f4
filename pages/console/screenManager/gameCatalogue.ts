/** A game the operator can project: its name, the page the display window shows, its preview picture. */
export interface GameEntry {
  name: string;
  url: string;
  image: string;
}

/** Stands for "no game chosen". */
export const EMPTY_GAME: GameEntry = Object.freeze({ name: '', url: '', image: '' });

export const GAME_CATALOGUE: readonly GameEntry[] = Object.freeze([
  Object.freeze({ name: 'VUZA4ZUV', url: '/keno/variant_one.html', image: '/images/keno_variant_one.png' }),
]);

/** The catalogue entry named `name`, or the empty entry when there is none. */
export function catalogueEntry(name: string | null): GameEntry {
  return GAME_CATALOGUE.find((g) => g.name === name) ?? EMPTY_GAME;
}

export function isGameChosen(game: GameEntry): boolean {
  return game.name !== '';
}

/**
 * The chosen game after the select reports `value`: an empty selection clears the choice,
 * a catalogue name picks that entry (picking the entry already chosen clears it), and any
 * other value leaves the choice as it was.
 */
export function chooseGame(chosen: GameEntry, value: string | null | undefined): GameEntry {
  if (!value) return EMPTY_GAME;
  const entry = GAME_CATALOGUE.find((g) => g.name === value);
  if (!entry) return chosen;
  return entry.name === chosen.name ? EMPTY_GAME : entry;
}
