// When to show the winner overlay: 15 s after the last record that carries a ticket.
import type { Jackpot } from '../data/models';

export const SHOW_MS = 15_000;

export class WinnerAnnouncer {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private last: Jackpot | null = null;

  constructor(private readonly setShown: (shown: boolean) => void) {}

  /** A record as the cache holds it; the same object again is no news. */
  receive(record: Jackpot): void {
    if (record === this.last) return;
    this.last = record;
    if (!record.ticketId) return;
    this.setShown(true);
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.setShown(false);
    }, SHOW_MS);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
