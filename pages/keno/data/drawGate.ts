// Keeps a newly drawn game off the screen until the draw cycle shows it with its animation.
//
// The games list can hold the game the countdown leads to before the post-draw sequence asks
// for it: a draw published a little early, a clock a little late, or an ordinary refetch
// (network back, page shown again) in the seconds after "00:00". Shown then, in its final
// state, the draw would never be animated. So the fetches behind "last_game" and "games"
// leave out the games the round clock holds, unless they are already on the board, and the
// post-draw sequence lifts that while it fetches the draw.
import type { Game } from './models';

export class DrawGate {
  private holder: (() => readonly string[]) | null = null;
  private revealing = 0;

  /** The round clock names the games it counts down to or is drawing; null detaches it. */
  setHolder(holder: (() => readonly string[]) | null): void {
    this.holder = holder;
  }

  /** The games the page may show now: all but the held ones, except the one on the board. */
  visible<T extends Pick<Game, 'id'>>(games: T[], shownId: string): T[] {
    if (this.revealing > 0 || !this.holder) return games;
    const held = this.holder().filter((id) => id !== '' && id !== shownId);
    return held.length === 0 ? games : games.filter((g) => !held.includes(g.id));
  }

  /** Runs the draw cycle's own fetch with nothing held back. */
  async reveal<T>(work: () => Promise<T>): Promise<T> {
    this.revealing++;
    try {
      return await work();
    } finally {
      this.revealing--;
    }
  }
}
