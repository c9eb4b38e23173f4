// The display's promises, checked at every step of a simulated run and once at its end.
import type { DrawRun } from '../animation/presenter';
import { OFFSET_JUMP_MS, type ClockEvent, type ClockState } from '../clock/drawCycle';
import type { Club, Game, Jackpot, LastGame } from '../data/models';
import type { DrawRecord } from './gameServerModel';
import type { PageProbe, ProbeListener, RoundClockView } from './pageProbe';
import { disturbedUntil, type Disturbance } from './schedule';

/** What the checker needs to know of the world, in ms of true time since the page started. */
export interface World {
  now(): number;
  roundMs: number;
  /** The local clock minus the true clock, right now. */
  skew(): number;
  /** Draw time of any game the server made, by id. */
  endedAt(id: string): number | undefined;
  serverPendingId(): string;
  serverLastDrawnId(): string;
  draws(): DrawRecord[];
  /** Draw times of the server's rhythm within [from, to). */
  drawTimes(from: number, to: number): number[];
  disturbances: Disturbance[];
  end: number;
  log(line: string): void;
}

const MOVES: Record<ClockState, ClockState[]> = {
  waiting: ['counting'],
  counting: ['due'],
  due: ['drawing'],
  drawing: ['settling', 'counting', 'stalled'],
  settling: ['counting', 'stalled'],
  stalled: ['counting'],
};

/** The first tick after a pick-up, or after a new offset, comes within this (and a step). */
const TICK_GRACE_MS = 1_300;
/** How far a measured offset may be from the true one (the time server's own jitter). */
const OFFSET_SLACK_MS = 60;
/** A countdown's text changes this soon after the reference clock's second boundary... */
const SECOND_LAG_MS = 50;
/** ...and no earlier than this before it (the measured offset's own error). */
const SECOND_LEAD_MS = 20;
/**
 * A draw is judged clean when nothing disturbed the page from a round and this long before
 * it (the page learns of the next pending game at the previous draw's follow-up)...
 */
const CLEAN_BEFORE_MS = 15_000;
/** By this long after the server drew it, a draw the page could reach has been animated. */
const CLEAN_AFTER_MS = 40_000;
/** Once disturbances stop: a round, the post-draw sequence and some slack. */
const SETTLE_MS = 21_000 + 10_000;

export class Checker implements ProbeListener {
  readonly violations: string[] = [];
  private readonly presented = new Set<string>();
  private readonly animated = new Map<string, number>();
  private readonly announced = new Set<string>();
  private readonly postDraws = new Map<string, number>();
  private goodBoard = false;
  private goodHistory = false;
  private goodClub = false;
  private leadState: ClockState = 'waiting';
  private readonly seenPending = new Map<PageProbe['lead'], { id: string | null; at: number }>();
  private offsetRightSince: number | null = null;
  private readonly texts = new Map<
    RoundClockView,
    { pendingId: string | null; seconds: number; offset: number; skew: number }
  >();
  private lastOffset = NaN;
  private lastSkew = NaN;
  private checkpoints: number[] = [];
  probe!: PageProbe;

  constructor(private readonly world: World) {
    const calm = Math.max(0, ...world.disturbances.map(disturbedUntil));
    this.checkpoints = world.drawTimes(calm + world.roundMs + SETTLE_MS, world.end).map((t) => t - 2000);
  }

  private fail(what: string): void {
    const line = `${(this.world.now() / 1000).toFixed(3)} VIOLATION ${what}`;
    this.violations.push(line);
    this.world.log(line);
  }

  run(r: DrawRun): void {
    const id = r.game.id;
    this.world.log(`run ${r.animate ? 'ANIMATE' : 'show'} ${id || '(default)'}`);
    if (id === '' || r.game.balls.length === 0) {
      if (this.goodBoard) this.fail(`the board went blank (${id || 'default game'}) after showing a game`);
      return;
    }
    if (this.presented.has(id))
      this.fail(`${id} run again (${r.animate ? 'animated' : 'shown'}) after it was on the board`);
    this.presented.add(id);
    this.goodBoard = true;
    if (r.animate) this.animated.set(id, this.world.now());
  }

  board(entry: LastGame): void {
    if (entry.game.id === '' && this.goodBoard) this.fail('the last-game entry went back to the default game');
  }

  history(games: readonly Game[]): void {
    if (games.length > 0) this.goodHistory = true;
    else if (this.goodHistory) this.fail('the history went empty after showing rounds');
  }

  club(club: Club): void {
    if (club.id !== '') this.goodClub = true;
    else if (this.goodClub) this.fail('the club went back to the default record');
  }

  announce(record: Jackpot): void {
    this.world.log(`announce ${record.ticketId} for ${record.gameId}`);
    if (this.announced.has(record.ticketId)) this.fail(`ticket ${record.ticketId} announced twice`);
    this.announced.add(record.ticketId);
  }

  clock(e: ClockEvent): void {
    if (e.type === 'state') {
      this.world.log(`lead ${this.leadState} -> ${e.state}`);
      if (!MOVES[this.leadState].includes(e.state)) this.fail(`leading clock moved ${this.leadState} -> ${e.state}`);
      this.leadState = e.state;
    } else if (e.type === 'post-draw') {
      const n = (this.postDraws.get(e.gameId) ?? 0) + 1;
      this.postDraws.set(e.gameId, n);
      this.world.log(`post-draw for ${e.gameId}`);
      if (n > 1) this.fail(`post-draw sequence ${n} times for ${e.gameId}`);
    } else if (e.type === 'draw-fetch') {
      this.world.log(`draw fetch: ${e.outcome} ${e.gameId}`);
    } else {
      this.world.log('follow-up');
    }
  }

  /**
   * A clock's text changed: on the reference clock's second boundary (once the offset it
   * ticks on is right), and one second less than it showed before for the same game unless
   * the offset moved in between.
   */
  timer(view: RoundClockView, text: string): void {
    const now = this.world.now();
    const { pendingId, offset } = view.clock.inspect();
    const seconds = secondsOf(text);
    const before = this.texts.get(view);
    const skew = this.world.skew();
    this.texts.set(view, { pendingId, seconds, offset, skew });
    const endedAt = pendingId === null ? undefined : this.world.endedAt(pendingId);
    if (endedAt === undefined) return;
    // A new game is shown at once, and a jump of the offset too; every other change is a tick.
    const jumped = !before || Math.abs(offset - before.offset) >= OFFSET_JUMP_MS || before.skew !== skew;
    if (!before || before.pendingId !== pendingId || jumped) return;
    const steady =
      Math.abs(offset - skew) <= OFFSET_SLACK_MS &&
      this.offsetRightSince !== null &&
      now - this.offsetRightSince >= 1000;
    const boundary = endedAt - (seconds + 1) * 1000;
    if (steady && (now - boundary > SECOND_LAG_MS || boundary - now > SECOND_LEAD_MS)) {
      this.fail(`${text} shown ${(now - boundary).toFixed(0)} ms after its second began (${pendingId})`);
    }
    if (seconds !== before.seconds - 1) this.fail(`countdown went from ${before.seconds} s to ${text} (${pendingId})`);
  }

  /** Checks that hold at every moment. */
  step(): void {
    const now = this.world.now();
    // The countdown is judged once a tick has run on an offset that matches the local clock.
    const offset = this.probe.offset();
    const skew = this.world.skew();
    if (offset !== this.lastOffset || skew !== this.lastSkew) {
      this.offsetRightSince = Math.abs(offset - skew) <= OFFSET_SLACK_MS ? now : null;
      this.lastOffset = offset;
      this.lastSkew = skew;
    }

    const lead = this.probe.lead.clock.inspect();
    if (lead.pendingId !== null && lead.pendingId !== lead.drawnId && !lead.ticking) {
      this.fail(`leading clock holds ${lead.pendingId} (${lead.state}) with no ticker`);
    }
    // One draw timer: set while Due (the post-draw wait) and Settling (the follow-up wait), and only then.
    if (lead.drawTimer && lead.state !== 'due' && lead.state !== 'settling')
      this.fail(`leading clock ${lead.state} with a draw timer`);
    if (lead.state === 'due' && !lead.drawTimer) this.fail('leading clock due without a draw timer');

    for (const view of [this.probe.lead, ...this.probe.others]) {
      const c = view.clock.inspect();
      const seen = this.seenPending.get(view);
      if (!seen || seen.id !== c.pendingId) this.seenPending.set(view, { id: c.pendingId, at: now });
      if (c.pendingId !== null && !c.ticking && view !== this.probe.lead)
        this.fail(`a clock holds ${c.pendingId} with no ticker`);
      this.checkCountdown(view, c.state, c.pendingId, now);
    }

    while (this.checkpoints.length > 0 && this.checkpoints[0] <= now) {
      this.checkpoints.shift();
      this.checkCurrent(lead.state, lead.pendingId);
    }
  }

  private checkCountdown(view: PageProbe['lead'], state: ClockState, pendingId: string | null, now: number): void {
    if (state !== 'counting' || pendingId === null) return;
    const since = this.seenPending.get(view)!.at;
    if (now - since < TICK_GRACE_MS || this.offsetRightSince === null || now - this.offsetRightSince < TICK_GRACE_MS)
      return;
    const endedAt = this.world.endedAt(pendingId);
    if (endedAt === undefined) return;
    const left = endedAt - now;
    if (left < 0) return; // past the draw time only the leading clock moves on (to Due)
    // The whole seconds left, the text changing within a few ms of each boundary.
    const shown = secondsOf(view.timer());
    if (shown < Math.floor((left - SECOND_LEAD_MS) / 1000) || shown > Math.floor((left + SECOND_LAG_MS) / 1000)) {
      this.fail(
        `countdown shows ${view.timer()} with ${(left / 1000).toFixed(3)} s left to ${pendingId} (offset ${this.probe.offset()}, skew ${this.world.skew()})`,
      );
    }
  }

  /** Long after the last disturbance, just before a draw: on the current round, counting. */
  private checkCurrent(state: ClockState, pendingId: string | null): void {
    const want = this.world.serverPendingId();
    const drawn = this.world.serverLastDrawnId();
    const shown = [...this.presented].pop();
    if (state !== 'counting' || pendingId !== want)
      this.fail(`leading clock ${state} to ${pendingId} while the server's pending game is ${want}`);
    if (shown !== drawn) this.fail(`the board shows ${shown} while the server's last draw is ${drawn}`);
  }

  /**
   * Every draw the page could reach was animated: nothing disturbed it while it learnt of
   * the game (from a round before the draw time to 3 s before it) nor while it fetched the
   * draw (from 2 s after the draw time to 12 s after the server drew). In the seconds between,
   * a blip, a hidden page, a failing time server or failing answers must not cost the draw;
   * a clock jump or a server going down may.
   */
  finish(): void {
    const overlaps = (d: Disturbance, from: number, to: number) => d.at < to && from < disturbedUntil(d);
    const timing = new Set(['clock-jump', 'down', 'restart']);
    for (const d of this.world.draws()) {
      if (d.endedAt < 5000 || d.drawnAt + CLEAN_AFTER_MS > this.world.end) continue;
      const learn = [d.endedAt - this.world.roundMs - CLEAN_BEFORE_MS, d.endedAt - 3000] as const;
      const fetch = [d.endedAt + 2000, d.drawnAt + 12_000] as const;
      const disturbed = this.world.disturbances.some(
        (x) =>
          overlaps(x, ...learn) || overlaps(x, ...fetch) || (timing.has(x.kind) && overlaps(x, learn[1], fetch[0])),
      );
      if (!disturbed && !this.animated.has(d.id)) this.fail(`round ${d.round} (${d.id}) reachable but never animated`);
    }
    if (this.checkpoints.length > 0) this.fail(`${this.checkpoints.length} checkpoints never reached`);
  }
}

/** Seconds shown by a countdown text "MM:SS". */
function secondsOf(text: string): number {
  const [m, s] = text.split(':').map(Number);
  return m * 60 + s;
}
