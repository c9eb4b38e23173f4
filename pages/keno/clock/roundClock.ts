// The round clock: counts down to the pending game's draw time and, for the draw-leading
// instance, drives the draw cycle through the display's query cache. Its ticks fall on the
// whole seconds of the corrected clock (local time minus the offset), so every clock of every
// display changes its text at the same moment, and a late tick puts the next one back on time.
//
// What holds whatever order timers, fetch answers, retries and the cache's own refetches
// (page shown again, network back) come in:
//  - the leading clock has a live ticker whenever it holds a pending game that is not the
//    last one it drew (ticker() below is the one place that decides);
//  - one draw timer at most, and one post-draw sequence per game counted to;
//  - the game counted to reaches the board only through its post-draw sequence (DrawGate).
import type { QueryClient } from '@tanstack/solid-query';
import type { DrawGate } from '../data/drawGate';
import type { Game, LastGame } from '../data/models';
import { retryDelay } from '../data/queryClient';
import { displayKeys } from '../data/queryKeys';
import { bounded, Deadline, TimedOut } from './bounded';
import { countdown, FOLLOW_UP_DELAY_MS, nextTickDelay, POST_DRAW_DELAY_MS, remainingMs } from './tick';

export type ClockState = 'waiting' | 'counting' | 'due' | 'drawing' | 'settling' | 'stalled';

/** Longest wait for one awaited step of the draw cycle before giving up on it. */
export const STEP_BOUND_MS = 30_000;
/** How often the leading clock checks whether the pending game must be asked for again. */
export const PENDING_POLL_MS = 5_000;
/** A pending-game fetch seen running this long while the clock needs it is taken as hung. */
export const HUNG_FETCH_MS = STEP_BOUND_MS;
/** An offset change this large is a jump: the countdown shows it at once. */
export const OFFSET_JUMP_MS = 500;
/** The post-draw fetch is tried again this often (1 s, 2 s, 4 s) while the draw is not in the answer. */
export const DRAW_FETCH_RETRIES = 3;

/** What the draw cycle does, for whoever watches it (tests, diagnostics). */
export type ClockEvent =
  | { type: 'state'; state: ClockState }
  | { type: 'post-draw'; gameId: string }
  | { type: 'draw-fetch'; gameId: string; outcome: 'drawn' | 'not yet' | 'failed' }
  | { type: 'follow-up' };

export interface RoundClockOptions {
  /** True for the one clock that drives the draw cycle. */
  sync: boolean;
  client: QueryClient;
  /** Latest clock offset in ms (local clock minus reference clock). */
  offset: () => number;
  onTimer: (text: string) => void;
  /** The page's draw gate; the leading clock holds in it the games it has yet to draw. */
  gate?: DrawGate;
  onEvent?: (e: ClockEvent) => void;
  now?: () => number;
}

export class RoundClock {
  private current: ClockState = 'waiting';
  private pending: Game | null = null;
  /** The game the last draw cycle was for. */
  private drawn: Game | null = null;
  /** The next tick; each tick sets the one after it. */
  private ticker: ReturnType<typeof setTimeout> | null = null;
  /** Whole seconds left as last shown for the pending game, or null before its first tick. */
  private shownSeconds: number | null = null;
  private drawTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly waits = new Set<() => void>();
  private poller: ReturnType<typeof setInterval> | null = null;
  private busySince: number | null = null;
  private disposed = false;
  private readonly now: () => number;

  constructor(private readonly opts: RoundClockOptions) {
    this.now = opts.now ?? Date.now;
    if (opts.sync) {
      this.poller = setInterval(() => this.poll(), PENDING_POLL_MS);
      opts.gate?.setHolder(() => this.heldIds());
    }
  }

  private get drawnId(): string | null {
    return this.drawn?.id ?? null;
  }

  get state(): ClockState {
    return this.current;
  }

  /** For invariant checks: what the clock holds right now. */
  inspect(): {
    state: ClockState;
    pendingId: string | null;
    drawnId: string | null;
    ticking: boolean;
    drawTimer: boolean;
    offset: number;
  } {
    return {
      offset: this.opts.offset(),
      state: this.current,
      pendingId: this.pending?.id ?? null,
      drawnId: this.drawnId,
      ticking: this.ticker !== null,
      drawTimer: this.drawTimer !== null,
    };
  }

  /** Takes up a pending game unless it is the one already counted to (same id). */
  receivePending(game: Game): void {
    if (this.disposed) return;
    if (this.pending && this.pending.id === game.id) return;
    this.pending = game;
    this.shownSeconds = null;
    // During a draw cycle the cycle decides where the clock goes once it is done.
    if (this.current === 'waiting' || this.current === 'counting' || this.current === 'stalled')
      this.setState('counting');
    // A new game is shown at once, then on the boundaries of the corrected clock's seconds.
    this.stopTicker();
    if (!this.wantsTicker()) return;
    this.tick();
    this.syncTicker();
  }

  /**
   * The offset changed (from `previous`): the next tick goes on the new clock's second
   * boundary. A jump shows its new text at once; a small change does so only when the text
   * is already a second behind, so the seconds neither skip nor repeat.
   */
  offsetChanged(previous: number): void {
    if (this.ticker === null) return;
    this.stopTicker();
    const jumped = Math.abs(this.opts.offset() - previous) >= OFFSET_JUMP_MS;
    const behind = this.shownSeconds !== null && Math.floor(this.remaining() / 1000) < this.shownSeconds;
    if (jumped || behind) this.tick();
    this.syncTicker();
  }

  tick(): void {
    if (!this.pending) return;
    const diff = this.remaining();
    const { text, due } = countdown(diff);
    if (text !== null) {
      this.shownSeconds = Math.floor(diff / 1000);
      this.opts.onTimer(text);
    }
    if (due && this.opts.sync && this.current === 'counting') {
      this.drawn = this.pending;
      this.setState('due');
      this.drawTimer = setTimeout(() => void this.postDraw(), POST_DRAW_DELAY_MS);
    }
  }

  dispose(): void {
    this.disposed = true;
    this.stopTicker();
    if (this.drawTimer !== null) clearTimeout(this.drawTimer);
    if (this.poller !== null) clearInterval(this.poller);
    this.drawTimer = this.poller = null;
    for (const cancel of [...this.waits]) cancel();
    if (this.opts.sync) this.opts.gate?.setHolder(null);
  }

  private setState(state: ClockState): void {
    if (state === this.current) return;
    this.current = state;
    this.opts.onEvent?.({ type: 'state', state });
  }

  /**
   * Whether the clock should be ticking. Every clock ticks while it has a pending game; the
   * leading clock rests only between the draw of the game it counted to and the next game.
   */
  private wantsTicker(): boolean {
    if (!this.pending || this.disposed) return false;
    if (!this.opts.sync || this.pending.id !== this.drawnId) return true;
    return this.current === 'counting' || this.current === 'due';
  }

  private syncTicker(): void {
    const wants = this.wantsTicker();
    if (wants && this.ticker === null) this.scheduleTick();
    else if (!wants) this.stopTicker();
  }

  /** Time left to the pending game's draw on the corrected clock (NaN without a readable one). */
  private remaining(): number {
    return this.pending ? remainingMs(this.pending.endedAt, this.now(), this.opts.offset()) : NaN;
  }

  private scheduleTick(): void {
    this.ticker = setTimeout(() => {
      this.ticker = null;
      this.tick();
      if (this.wantsTicker() && this.ticker === null) this.scheduleTick();
    }, nextTickDelay(this.remaining()));
  }

  private stopTicker(): void {
    if (this.ticker !== null) clearTimeout(this.ticker);
    this.ticker = null;
  }

  /** Games the board must not show before their draw: the one counted to and the one being drawn. */
  private heldIds(): string[] {
    const ids: string[] = [];
    if (this.pending) ids.push(this.pending.id);
    if (this.drawnId !== null && (this.current === 'due' || this.current === 'drawing')) ids.push(this.drawnId);
    return ids;
  }

  private async postDraw(): Promise<void> {
    const { client } = this.opts;
    this.drawTimer = null;
    const drawn = this.drawn!;
    this.setState('drawing');
    this.syncTicker();
    this.opts.onEvent?.({ type: 'post-draw', gameId: drawn.id });
    const answer = await this.fetchDraw(drawn);
    if (this.disposed) return;
    if (answer === null) {
      await this.refreshPending();
      this.settle();
      return;
    }
    // Readers are told after this continuation, so they see the game and the flag together.
    // A list that still lacks the draw after every try is shown as it is, not as a draw.
    client.setQueryData<LastGame>(displayKeys.lastGame(), { game: { ...answer.entry.game }, animation: answer.drawn });
    void client.invalidateQueries({ queryKey: displayKeys.games(), exact: true });
    this.setState('settling');
    this.syncTicker();
    this.drawTimer = setTimeout(() => void this.followUp(), FOLLOW_UP_DELAY_MS);
  }

  /**
   * Asks for the games list until it holds the draw: the game counted to, or a game drawn
   * at or after its draw time (the server got ahead). A draw published a few seconds late,
   * or an answer that fails, is asked for again after 1 s, 2 s and 4 s, all within
   * STEP_BOUND_MS. Returns the last answer and whether it holds the draw; null when every
   * try failed.
   */
  private async fetchDraw(drawn: Game): Promise<{ entry: LastGame; drawn: boolean } | null> {
    const { client, gate } = this.opts;
    const due = Date.parse(drawn.endedAt);
    const holdsDraw = (g: Game) => g.id === drawn.id || Date.parse(g.endedAt) >= due;
    const deadline = new Deadline(STEP_BOUND_MS);
    const fetchOnce = () => client.fetchQuery<LastGame>({ queryKey: displayKeys.lastGame(), retry: false });
    let answer: { entry: LastGame; drawn: boolean } | null = null;
    try {
      for (let attempt = 0; ; attempt++) {
        try {
          const entry = await deadline.race(gate ? gate.reveal(fetchOnce) : fetchOnce());
          answer = { entry, drawn: holdsDraw(entry.game) };
          this.opts.onEvent?.({
            type: 'draw-fetch',
            gameId: entry.game.id,
            outcome: answer.drawn ? 'drawn' : 'not yet',
          });
          if (answer.drawn) return answer;
        } catch (e) {
          this.opts.onEvent?.({ type: 'draw-fetch', gameId: '', outcome: 'failed' });
          // A fetch that hangs would be joined by the next try: drop it.
          if (e instanceof TimedOut) {
            void client.cancelQueries({ queryKey: displayKeys.lastGame(), exact: true });
            return answer;
          }
        }
        if (attempt >= DRAW_FETCH_RETRIES || this.disposed) return answer;
        await deadline.race(this.wait(retryDelay(attempt)));
        if (this.disposed) return answer;
      }
    } catch {
      return answer; // the deadline passed while waiting between tries
    } finally {
      deadline.clear();
    }
  }

  private async followUp(): Promise<void> {
    const { client } = this.opts;
    this.drawTimer = null;
    this.opts.onEvent?.({ type: 'follow-up' });
    await this.refreshPending();
    if (this.disposed) return;
    void client.invalidateQueries({ queryKey: displayKeys.club(), exact: true });
    void client.invalidateQueries({ queryKey: displayKeys.jackpot(), exact: true });
    void client.refetchQueries({ queryKey: displayKeys.offset(), exact: true });
    this.settle();
  }

  /**
   * Refreshes the pending game and waits for it, at most STEP_BOUND_MS. A slow fetch is left
   * running (its retries may still succeed); one that hangs is dropped by the poll.
   */
  private async refreshPending(): Promise<void> {
    await bounded(
      this.opts.client.refetchQueries({ queryKey: displayKeys.pendingGame(), exact: true }),
      STEP_BOUND_MS,
    ).catch(() => undefined);
  }

  /** End of a draw cycle: counting again with a new pending game, else stalled. */
  private settle(): void {
    const latest = this.opts.client.getQueryData<Game>(displayKeys.pendingGame());
    if (latest) this.receivePending(latest);
    this.setState(this.pending !== null && this.pending.id !== this.drawnId ? 'counting' : 'stalled');
    this.syncTicker();
  }

  /** A pause inside the draw cycle that ends early (and resolves) when the clock goes away. */
  private wait(ms: number): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.waits.delete(done);
        resolve();
      };
      const timer = setTimeout(done, ms);
      this.waits.add(done);
    });
  }

  /**
   * Asks for the pending game again while the clock is stalled or the key never got data
   * (its retries ran out), one request at a time; a request that hangs is dropped.
   */
  private poll(): void {
    const { client } = this.opts;
    const query = client.getQueryCache().find({ queryKey: displayKeys.pendingGame(), exact: true });
    if (!query || this.disposed) return;
    if (this.current !== 'stalled' && query.state.data !== undefined) {
      this.busySince = null;
      return;
    }
    if (query.state.fetchStatus !== 'idle') {
      const t = this.now();
      if (this.busySince === null) this.busySince = t;
      else if (t - this.busySince >= HUNG_FETCH_MS) {
        this.busySince = null;
        void client.cancelQueries({ queryKey: displayKeys.pendingGame(), exact: true });
      }
      return;
    }
    this.busySince = null;
    void client.refetchQueries({ queryKey: displayKeys.pendingGame(), exact: true });
  }
}
