// What the strip, board and showcase do with each last-game entry: animate a newly drawn game
// once, show any other new game in its final state, and leave the screen alone for a game it
// already shows, whatever the entry's flag says (a refetch of the same game, or the draw's
// entry for a game that reached the board before it, must neither replay nor cut a run short).
import type { Game, LastGame } from '../data/models';

/** One run of the draw components: the game to show and whether to animate its arrival. */
export interface DrawRun {
  game: Game;
  animate: boolean;
}

/** Ids remembered as shown; far more than the games a draw cycle can bring back. */
const REMEMBERED = 64;

/** The same draw on screen: the same game, or one with its id and its balls in the same order. */
export function sameDraw(a: Game, b: Game): boolean {
  if (a === b) return true;
  if (a.id !== b.id || a.balls.length !== b.balls.length) return false;
  return a.balls.every((n, i) => n === b.balls[i]);
}

export class DrawPresenter {
  private shown: Game | null = null;
  private readonly seen: string[] = [];

  /** The run to start for `entry`, or null when the screen already shows its game. */
  next(entry: LastGame): DrawRun | null {
    const { game } = entry;
    if (this.shown && sameDraw(this.shown, game)) {
      this.shown = game;
      return null;
    }
    this.shown = game;
    if (game.id === '') return { game, animate: false };
    const animate = entry.animation && !this.seen.includes(game.id);
    this.seen.push(game.id);
    if (this.seen.length > REMEMBERED) this.seen.shift();
    return { game, animate };
  }
}
