// A model of the game server for the display simulation: rounds of a fixed length drawn at
// their draw time or some seconds late, the next pending game made at each draw, a club
// whose jackpot grows and is sometimes won, and the ways it fails (down, unreachable,
// slow, wrong answers). It answers the page's requests through the fake host's HTTP client,
// so the page's own request wrapper and services read them.
import type { FakeHttpRequest, FakeHttpResponse } from '@shared/testing/fakeHost';
import type { Game, Jackpot } from '../data/models';
import type { Random } from '@shared/testing/random';
import { club } from '../testing/fakeServer';

/** How a faulty answer looks; each reaches the page as its request wrapper would read it. */
export type AnswerFault = '500' | 'timeout' | 'empty' | 'not-json' | 'html';
export const ANSWER_FAULTS: readonly AnswerFault[] = ['500', 'timeout', 'empty', 'not-json', 'html'];

/** The host's HTTP client gives up on an answer that sends nothing for this long. */
export const TRANSFER_TIMEOUT_MS = 20_000;
export const CLUB_ID = 'club-1';

export interface DrawRecord {
  id: string;
  round: number;
  /** The draw time (the pending game's `endedAt`), true time in ms. */
  endedAt: number;
  /** When the server drew it. */
  drawnAt: number;
}

const JSON_HEADERS = { 'content-type': 'application/json' };

export class GameServerModel {
  /** Drawn games, newest first. */
  readonly drawn: Game[] = [];
  readonly draws: DrawRecord[] = [];
  pending!: Game;
  up = true;
  /** Answers fail to arrive (a network blip on the page's side). */
  unreachable = false;
  fault: { mode: AnswerFault; share: number } | null = null;
  /** Latency of every answer while set (ms), else a few ms to a few hundred. */
  slow: number | null = null;
  private jackpotValue = 12_000;
  private readonly awards = new Map<string, Jackpot>();
  private nextRound = 1;
  private ids = 0;
  private drawTimer: ReturnType<typeof setTimeout> | null = null;
  private overdue = false;

  constructor(
    private readonly rng: Random,
    readonly roundMs: number,
    private readonly trueNow: () => number,
    private readonly log: (line: string) => void,
  ) {}

  /** Starts with a few rounds already drawn and the next one pending. */
  start(history = 8): void {
    const now = this.trueNow();
    const next = Math.ceil((now + 1) / this.roundMs) * this.roundMs;
    for (let k = history; k >= 1; k--) {
      const g = this.newGame(next - k * this.roundMs);
      this.finish(g, Date.parse(g.endedAt));
    }
    this.pending = this.newGame(next);
    this.scheduleDraw();
  }

  stop(): void {
    if (this.drawTimer !== null) clearTimeout(this.drawTimer);
    this.drawTimer = null;
  }

  setUp(up: boolean): void {
    this.up = up;
    this.log(up ? 'server up' : 'server down');
    // A draw that fell due while the server was down happens as it comes back.
    if (up && this.overdue) {
      this.overdue = false;
      this.drawTimer = setTimeout(() => this.drawNow(), 500);
    }
  }

  handle(req: FakeHttpRequest): Promise<FakeHttpResponse> {
    const path = new URL(req.url).pathname;
    const latency = this.slow ?? this.rng.range(5, 300);
    const fault = this.fault && this.rng.chance(this.fault.share) ? this.fault.mode : null;
    return new Promise<FakeHttpResponse>((resolve, reject) => {
      const refuse = () => reject(`error sending request: Connection refused (${path})`);
      if (!this.up || this.unreachable) {
        setTimeout(refuse, this.rng.range(1, 50));
        return;
      }
      if (fault === 'timeout' || latency >= TRANSFER_TIMEOUT_MS) {
        setTimeout(() => reject(`request timed out: ${req.url}`), TRANSFER_TIMEOUT_MS);
        return;
      }
      // The server reads its state half way; the answer arrives after the whole latency.
      setTimeout(() => {
        if (!this.up) return refuse();
        const answer = fault ? this.faulty(fault) : this.answer(path);
        setTimeout(() => (this.up && !this.unreachable ? resolve(answer) : refuse()), latency / 2);
      }, latency / 2);
    });
  }

  private answer(path: string): FakeHttpResponse {
    const ok = (body: unknown): FakeHttpResponse => ({
      status: 200,
      headers: JSON_HEADERS,
      body: JSON.stringify(body),
    });
    if (path.endsWith('/games/get_game_pending')) return ok(this.pending);
    if (path.endsWith('/games')) return ok(this.drawn.slice(0, 10));
    if (path.endsWith('/club/find-club-by-cashier')) {
      return ok(club({ id: CLUB_ID, jackpot: { min: 50_000, max: 250_000, value: this.jackpotValue } }));
    }
    const jackpot = path.match(/\/api\/jackpot\/([^/]+)\/([^/]+)$/);
    if (jackpot) {
      const [, gameId, clubId] = jackpot;
      const award = this.awards.get(gameId);
      if (award && clubId === CLUB_ID) return ok(award);
      return ok({ id: '', gameId, game: 'VUZA4ZUV', clubId, amount: 0, cupon: '', ticketId: '', createdAt: '' });
    }
    return { status: 404, statusText: 'Not Found', headers: JSON_HEADERS, body: '{"message":"No encontrado"}' };
  }

  private faulty(mode: AnswerFault): FakeHttpResponse {
    switch (mode) {
      case '500':
        return {
          status: 500,
          statusText: 'Internal Server Error',
          headers: JSON_HEADERS,
          body: '{"message":"Error interno"}',
        };
      case 'empty':
        return { status: 200, headers: {}, body: '' };
      case 'not-json':
        return { status: 200, headers: JSON_HEADERS, body: '<html>oops</html>' };
      default:
        return { status: 200, headers: { 'content-type': 'text/html' }, body: '<html>oops</html>' };
    }
  }

  private newGame(endedAt: number): Game {
    const round = this.nextRound++;
    return {
      id: `g${round}-${(++this.ids).toString(36)}`,
      name: 'VUZA4ZUV',
      status: 'PENDING',
      balls: [],
      round: String(round),
      startedAt: new Date(endedAt - this.roundMs).toISOString(),
      endedAt: new Date(endedAt).toISOString(),
    };
  }

  private finish(g: Game, drawnAt: number): void {
    const done: Game = { ...g, status: 'FINISHED', balls: this.rng.draw() };
    this.drawn.unshift(done);
    if (this.drawn.length > 40) this.drawn.pop();
    this.draws.push({ id: g.id, round: Number(g.round), endedAt: Date.parse(g.endedAt), drawnAt });
  }

  /** Most draws come on time; some a few seconds late. */
  private scheduleDraw(): void {
    const lag = this.rng.chance(0.7) ? this.rng.range(0, 300) : this.rng.range(500, 8000);
    const at = Date.parse(this.pending.endedAt) + lag;
    this.drawTimer = setTimeout(() => this.drawNow(), Math.max(0, at - this.trueNow()));
  }

  private drawNow(): void {
    this.drawTimer = null;
    if (!this.up) {
      this.overdue = true;
      return;
    }
    const now = this.trueNow();
    const g = this.pending;
    this.finish(g, now);
    this.jackpotValue += 150;
    if (this.rng.chance(0.15)) {
      this.awards.set(g.id, {
        id: `a-${g.id}`,
        gameId: g.id,
        game: 'VUZA4ZUV',
        clubId: CLUB_ID,
        amount: this.jackpotValue,
        cupon: String(this.rng.int(100000, 999999)),
        ticketId: `t-${g.id}`,
        createdAt: g.endedAt,
      });
      this.jackpotValue = 12_000;
    }
    // The next draw time is the first slot of the round's rhythm after now.
    const last = Date.parse(g.endedAt);
    const next = last + Math.max(1, Math.floor((now - last) / this.roundMs) + 1) * this.roundMs;
    this.pending = this.newGame(next);
    this.log(`server drew ${g.id} (due ${((now - last) / 1000).toFixed(1)} s ago); next ${this.pending.id}`);
    this.scheduleDraw();
  }
}
