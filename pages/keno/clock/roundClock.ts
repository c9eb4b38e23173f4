// The round clock: counts down to the pending game's draw time once a second and, for the
// draw-leading instance, drives the draw cycle through the display's query cache.
import type { QueryClient } from '@tanstack/solid-query';
import type { Game, LastGame } from '../data/models';
import { CLUB, GAME_PENDING, GAMES, JACKPOT, LAST_GAME, OFFSET } from '../data/queryClient';
import { bounded, TimedOut } from './bounded';
import { countdown, FOLLOW_UP_DELAY_MS, POST_DRAW_DELAY_MS, remainingMs, TICK_MS } from './tick';

export type ClockState = 'waiting' | 'counting' | 'due' | 'drawing' | 'settling' | 'stalled';

/** Longest wait for one awaited step of the draw cycle before giving up on it. */
export const STEP_BOUND_MS = 30_000;
/** How often the leading clock checks whether the pending game must be asked for again. */
export const PENDING_POLL_MS = 5_000;
/** A pending-game fetch seen running this long while the clock needs it is taken as hung. */
export const HUNG_FETCH_MS = STEP_BOUND_MS;

export interface RoundClockOptions {
  /** True for the one clock that drives the draw cycle. */
  sync: boolean;
  client: QueryClient;
  /** Latest clock offset in ms (local clock minus reference clock). */
  offset: () => number;
  onTimer: (text: string) => void;
  now?: () => number;
}

export class RoundClock {
  state: ClockState = 'waiting';
  private pending: Game | null = null;
  private ticker: ReturnType<typeof setInterval> | null = null;
  private drawTimer: ReturnType<typeof setTimeout> | null = null;
  private poller: ReturnType<typeof setInterval> | null = null;
  private drawnId: string | null = null;
  private busySince: number | null = null;
  private disposed = false;
  private readonly now: () => number;

  constructor(private readonly opts: RoundClockOptions) {
    this.now = opts.now ?? Date.now;
    if (opts.sync) this.poller = setInterval(() => this.poll(), PENDING_POLL_MS);
  }

  /** Takes up a pending game unless it is the one already counted to (same id). */
  receivePending(game: Game): void {
    if (this.disposed) return;
    if (this.pending && this.pending.id === game.id) return;
    this.pending = game;
    this.stopTicker();
    this.ticker = setInterval(() => this.tick(), TICK_MS);
    // During a draw cycle the cycle decides where the clock goes once it is done.
    if (this.state === 'waiting' || this.state === 'counting' || this.state === 'stalled') this.state = 'counting';
  }

  tick(): void {
    if (!this.pending) return;
    const { text, due } = countdown(remainingMs(this.pending.endedAt, this.now(), this.opts.offset()));
    if (text !== null) this.opts.onTimer(text);
    if (due && this.opts.sync && this.state === 'counting') {
      this.state = 'due';
      this.drawnId = this.pending.id;
      this.drawTimer = setTimeout(() => void this.postDraw(), POST_DRAW_DELAY_MS);
    }
  }

  dispose(): void {
    this.disposed = true;
    this.stopTicker();
    if (this.drawTimer !== null) clearTimeout(this.drawTimer);
    if (this.poller !== null) clearInterval(this.poller);
    this.drawTimer = this.poller = null;
  }

  private stopTicker(): void {
    if (this.ticker !== null) clearInterval(this.ticker);
    this.ticker = null;
  }

  private async postDraw(): Promise<void> {
    const { client } = this.opts;
    this.drawTimer = null;
    this.stopTicker();
    this.state = 'drawing';
    let entry: LastGame;
    try {
      entry = await bounded(client.fetchQuery<LastGame>({ queryKey: LAST_GAME, retry: false }), STEP_BOUND_MS);
    } catch (e) {
      // A fetch that hangs would be joined by the next draw's fetch: drop it.
      if (e instanceof TimedOut) void client.cancelQueries({ queryKey: LAST_GAME, exact: true });
      if (this.disposed) return;
      await this.refreshPending();
      this.settle();
      return;
    }
    if (this.disposed) return;
    // Readers are told after this continuation, so they see the game and the flag together.
    client.setQueryData<LastGame>(LAST_GAME, { game: { ...entry.game }, animation: true });
    void client.invalidateQueries({ queryKey: GAMES, exact: true });
    this.state = 'settling';
    this.drawTimer = setTimeout(() => void this.followUp(), FOLLOW_UP_DELAY_MS);
  }

  private async followUp(): Promise<void> {
    const { client } = this.opts;
    this.drawTimer = null;
    await this.refreshPending();
    if (this.disposed) return;
    void client.invalidateQueries({ queryKey: CLUB, exact: true });
    void client.invalidateQueries({ queryKey: JACKPOT, exact: true });
    void client.refetchQueries({ queryKey: OFFSET, exact: true });
    this.settle();
  }

  /**
   * Refreshes the pending game and waits for it, at most STEP_BOUND_MS. A slow fetch is left
   * running (its retries may still succeed); one that hangs is dropped by the poll.
   */
  private async refreshPending(): Promise<void> {
    await bounded(this.opts.client.refetchQueries({ queryKey: GAME_PENDING, exact: true }), STEP_BOUND_MS).catch(
      () => undefined,
    );
  }

  /** End of a draw cycle: counting again with a new pending game, else stalled. */
  private settle(): void {
    const latest = this.opts.client.getQueryData<Game>(GAME_PENDING);
    if (latest) this.receivePending(latest);
    this.state = this.pending !== null && this.pending.id !== this.drawnId ? 'counting' : 'stalled';
  }

  /**
   * Asks for the pending game again while the clock is stalled or the key never got data
   * (its retries ran out), one request at a time; a request that hangs is dropped.
   */
  private poll(): void {
    const { client } = this.opts;
    const query = client.getQueryCache().find({ queryKey: GAME_PENDING, exact: true });
    if (!query || this.disposed) return;
    if (this.state !== 'stalled' && query.state.data !== undefined) {
      this.busySince = null;
      return;
    }
    if (query.state.fetchStatus !== 'idle') {
      const t = this.now();
      if (this.busySince === null) this.busySince = t;
      else if (t - this.busySince >= HUNG_FETCH_MS) {
        this.busySince = null;
        void client.cancelQueries({ queryKey: GAME_PENDING, exact: true });
      }
      return;
    }
    this.busySince = null;
    void client.refetchQueries({ queryKey: GAME_PENDING, exact: true });
  }
}
