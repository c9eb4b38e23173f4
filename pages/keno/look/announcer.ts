// When to show the winner overlay: 15 s after the last record that carries a ticket.
import type { Jackpot } from '../data/models';

export const SHOW_MS = 15_000;
/** Tickets remembered as announced; far more than a day's winners on one display. */
const REMEMBERED = 64;

export class WinnerAnnouncer {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private last: Jackpot | null = null;
  private readonly announced: string[] = [];

  constructor(private readonly setShown: (shown: boolean) => void) {}

  /**
   * A record as the cache holds it; the same object again is no news, and neither is a ticket
   * already announced that comes back after another record (a flaky answer in between).
   */
  receive(record: Jackpot): void {
    if (record === this.last) return;
    this.last = record;
    if (!record.ticketId || this.announced.includes(record.ticketId)) return;
    this.announced.push(record.ticketId);
    if (this.announced.length > REMEMBERED) this.announced.shift();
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
