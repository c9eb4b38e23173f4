// The page's one round clock: feeds the draw cycle (drawCycle.ts) its events and carries out
// its effects on timers, the query cache and the draw gate. Every countdown of the page reads
// its text; the console's report reads its state.
import { createSignal, untrack, type Accessor } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import type { Game, LastGame } from '../data/models';
import { drawGateOf } from '../data/queryClient';
import { displayKeys } from '../data/queryKeys';
import { bounded } from './bounded';
import {
  drawTimerSet,
  heldIds,
  INITIAL_CYCLE,
  PENDING_POLL_MS,
  STEP_BOUND_MS,
  step,
  type ClockEvent,
  type ClockState,
  type Cycle,
  type CycleEvent,
  type Effect,
  type Reading,
  type TimerName,
} from './drawCycle';
import { INITIAL_TIMER } from './tick';

/** What a countdown on the page reads of the clock. */
export interface RoundClockReading {
  /** Minutes and seconds left, as "04:00". */
  timer: Accessor<string>;
  state: Accessor<ClockState>;
}

export interface RoundClockOptions {
  client: QueryClient;
  /** Latest clock offset in ms (local clock minus reference clock). */
  offset: () => number;
  onEvent?: (e: ClockEvent) => void;
  now?: () => number;
}

export class RoundClockDriver implements RoundClockReading {
  readonly timer: Accessor<string>;
  readonly state: Accessor<ClockState>;
  private readonly setText: (text: string) => void;
  private readonly setState: (state: ClockState) => void;
  private cycle: Cycle = INITIAL_CYCLE;
  private readonly timers = new Map<TimerName, ReturnType<typeof setTimeout>>();
  private readonly poller: ReturnType<typeof setInterval>;
  /** Events that came while an earlier one's effects were being carried out. */
  private readonly queue: CycleEvent[] = [];
  private stepping = false;
  private readonly now: () => number;

  constructor(private readonly opts: RoundClockOptions) {
    this.now = opts.now ?? Date.now;
    const [timer, setText] = createSignal(INITIAL_TIMER);
    const [state, setState] = createSignal<ClockState>(INITIAL_CYCLE.state);
    this.timer = timer;
    this.state = state;
    this.setText = setText;
    this.setState = setState;
    this.poller = setInterval(() => this.poll(), PENDING_POLL_MS);
    // The games the cycle has yet to draw stay off the board (see DrawGate).
    drawGateOf(opts.client).setHolder(() => heldIds(this.cycle));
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
    const c = this.cycle;
    return {
      offset: this.opts.offset(),
      state: c.state,
      pendingId: c.pending?.id ?? null,
      drawnId: c.drawn?.id ?? null,
      ticking: c.ticking,
      drawTimer: drawTimerSet(c),
    };
  }

  /** The cache holds this pending game (a game with the id already counted to changes nothing). */
  receivePending(game: Game): void {
    this.send({ type: 'pending', game, at: this.reading() });
  }

  /** The offset changed from `previous` to what `offset()` now reads. */
  offsetChanged(previous: number): void {
    this.send({ type: 'offset', previous, at: this.reading() });
  }

  dispose(): void {
    this.send({ type: 'dispose' });
    clearInterval(this.poller);
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
    drawGateOf(this.opts.client).setHolder(null);
  }

  /**
   * The clock now. Read untracked: an effect that hands the driver an event (a new pending
   * game) must not run again on an offset change, handing it a game the cache has moved past.
   */
  private reading(): Reading {
    return untrack(() => ({ now: this.now(), offset: this.opts.offset() }));
  }

  private send(event: CycleEvent): void {
    this.queue.push(event);
    if (this.stepping) return;
    this.stepping = true;
    try {
      for (let next = this.queue.shift(); next; next = this.queue.shift()) {
        const { cycle, effects } = step(this.cycle, next);
        this.cycle = cycle;
        for (const effect of effects) this.carry(effect);
      }
    } finally {
      this.stepping = false;
    }
  }

  private carry(effect: Effect): void {
    const { client } = this.opts;
    switch (effect.type) {
      case 'show':
        this.setText(effect.text);
        return;
      case 'report':
        if (effect.event.type === 'state') this.setState(effect.event.state);
        this.opts.onEvent?.(effect.event);
        return;
      case 'set-timer': {
        const { timer } = effect;
        clearTimeout(this.timers.get(timer));
        const handle = setTimeout(() => {
          this.timers.delete(timer);
          this.send({ type: 'timer', timer, at: this.reading() });
        }, effect.ms);
        this.timers.set(timer, handle);
        return;
      }
      case 'clear-timer':
        clearTimeout(this.timers.get(effect.timer));
        this.timers.delete(effect.timer);
        return;
      case 'fetch-draw': {
        const { seq } = effect;
        const fetchOnce = () => client.fetchQuery<LastGame>({ queryKey: displayKeys.lastGame(), retry: false });
        drawGateOf(client)
          .reveal(fetchOnce)
          .then(
            (entry) => this.send({ type: 'draw-fetched', seq, game: entry.game }),
            () => this.send({ type: 'draw-fetched', seq, game: null }),
          );
        return;
      }
      case 'cancel-draw-fetch':
        void client.cancelQueries({ queryKey: displayKeys.lastGame(), exact: true });
        return;
      case 'show-draw':
        // Readers are told after this continuation, so they see the game and the flag together.
        client.setQueryData<LastGame>(displayKeys.lastGame(), {
          game: { ...effect.game },
          animation: effect.animation,
        });
        void client.invalidateQueries({ queryKey: displayKeys.games(), exact: true });
        return;
      case 'refresh-pending':
        // A slow fetch is left running (its retries may still succeed); one that hangs is dropped by the poll.
        void bounded(client.refetchQueries({ queryKey: displayKeys.pendingGame(), exact: true }), STEP_BOUND_MS)
          .catch(() => undefined)
          .then(() => {
            const latest = client.getQueryData<Game>(displayKeys.pendingGame()) ?? null;
            this.send({ type: 'pending-refreshed', latest, at: this.reading() });
          });
        return;
      case 'refresh-rest':
        void client.invalidateQueries({ queryKey: displayKeys.club(), exact: true });
        void client.invalidateQueries({ queryKey: displayKeys.jackpot(), exact: true });
        void client.refetchQueries({ queryKey: displayKeys.offset(), exact: true });
        return;
      case 'refetch-pending':
        void client.refetchQueries({ queryKey: displayKeys.pendingGame(), exact: true });
        return;
      case 'cancel-pending':
        void client.cancelQueries({ queryKey: displayKeys.pendingGame(), exact: true });
        return;
    }
  }

  private poll(): void {
    const query = this.opts.client.getQueryCache().find({ queryKey: displayKeys.pendingGame(), exact: true });
    const seen = query && { hasData: query.state.data !== undefined, fetching: query.state.fetchStatus !== 'idle' };
    this.send({ type: 'poll', query: seen ?? null, now: this.now() });
  }
}
