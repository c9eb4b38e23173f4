// One seeded run of the display's data and clock layer against the game server model, on
// fake timers, with that seed's disturbances; the same seed replays the same run exactly.
import { vi } from 'vitest';
import { focusManager, onlineManager } from '@tanstack/solid-query';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { createSignal, type Accessor } from 'solid-js';
import { createDisplayQueryClient } from '../data/queryClient';
import { displayServices } from '../data/services';
import { afterAnswer, NO_REQUESTS } from '../report/stateReport';
import { reportDisplayState } from '../report/stateReporter';
import { watchedServices } from '../report/watchedServices';
import { GameServerModel } from './gameServerModel';
import { scheduleDisturbances, type Disturbed } from './disturb';
import { Checker } from './invariants';
import { mountProbe } from './pageProbe';
import { Random } from '@shared/testing/random';
import { ReportChecker } from './reportInvariants';
import { disturbedUntil, makeSchedule, type Disturbance } from './schedule';

export interface SeedResult {
  seed: number;
  violations: string[];
  trace: string[];
  /** Simulated time, ms. */
  simulated: number;
  disturbances: Disturbance[];
}

/** Invariants are checked this often, and on every change the page reports. */
const STEP_MS = 250;
/** The time server's jitter on each measured offset. */
const OFFSET_NOISE_MS = 15;

/** The simulated world: the true clock, the fake host, the game server and the report checker. */
interface World extends Disturbed {
  roundMs: number;
  /** True time when the page starts. */
  start: number;
  trueNow(): number;
  /** True ms since the page started. */
  since(): number;
  trace: string[];
  reports: ReportChecker;
}

/** When the run's disturbances come and when it ends. */
interface Plan {
  drawTimes(from: number, to: number): number[];
  disturbances: Disturbance[];
  end: number;
}

/** The display's data layer as the page mounts it, with the health its reports carry. */
interface Page {
  client: ReturnType<typeof createDisplayQueryClient>;
  health: Accessor<typeof NO_REQUESTS>;
}

export async function runSeed(seed: number): Promise<SeedResult> {
  const rng = new Random(seed);
  const world = startWorld(rng);
  const plan = planDisturbances(rng, world);
  const checker = makeChecker(world, plan);
  const page = mountPage();
  const timers = scheduleDisturbances(world, plan.disturbances);
  const probe = mountProbe(page.client, checker);
  checker.probe = probe;
  const { reports } = world;
  const stopReports = reportDisplayState(page.client, probe.lead, page.health, (r) => reports.report(r));
  try {
    await play(world, checker, plan.end);
  } catch (e) {
    checker.violations.push(
      `${(world.since() / 1000).toFixed(3)} CRASH ${e instanceof Error ? (e.stack ?? e.message) : String(e)}`,
    );
  } finally {
    stopReports();
    probe.dispose();
    timers.forEach(clearTimeout);
    takeDown(world, page);
  }
  return {
    seed,
    violations: [...checker.violations, ...reports.violations],
    trace: world.trace,
    simulated: plan.end,
    disturbances: plan.disturbances,
  };
}

/**
 * The fake clock, somewhere in a round with the local clock skewed, the fake host with its
 * token, the game server behind its HTTP and the time server behind the offset command.
 */
function startWorld(rng: Random): World {
  const roundMs = rng.int(45, 120) * 1000;
  const trace: string[] = [];
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  // True time when the page starts, somewhere in a round; the local clock is `skew` ahead of it.
  const start = Date.parse('2026-03-02T10:00:00Z') + rng.int(0, roundMs);
  const skew = rng.chance(0.3) ? 0 : Math.round(rng.range(-5000, 5000));
  vi.setSystemTime(start + skew);
  // The skew is the world's, which a clock jump changes; nothing reads the time before it is made.
  const trueNow = () => Date.now() - world.skew;
  const since = () => trueNow() - start;
  const log = (line: string) => trace.push(`${(since() / 1000).toFixed(3)} ${line}`);

  const host = installFakeHost('screen_1_VUZA4ZUV_01J');
  host.store('settings.bin').set('access_token', 'sim-token');
  const server = new GameServerModel(rng, roundMs, trueNow, log);
  const reports = new ReportChecker({ now: () => since(), log: (l) => log(l), secret: 'sim-token' });
  const world: World = {
    roundMs,
    start,
    skew,
    trueNow,
    since,
    log,
    trace,
    server,
    reports,
    sntpDown: false,
    sntpSlowFail: false,
  };
  server.start();
  serveHttp(host, world);
  serveTime(host, rng, world);
  return world;
}

/** The game server answers the page's requests; the report checker hears of every answer. */
function serveHttp(host: FakeHost, world: World): void {
  const { server, reports } = world;
  host.http = (req) =>
    server.handle(req).then(
      (res) => {
        reports.answered(res.status ?? 200);
        return res;
      },
      (e) => {
        // A refused connection comes back at once, while the page still waits for it; a
        // time-out may end a request the page has long given up on (a refresh replaced it).
        if (String(e).includes('Connection refused')) reports.answered(null);
        throw e;
      },
    );
}

/** The offset command measures the skew, with some jitter, unless the time server is down. */
function serveTime(host: FakeHost, rng: Random, world: World): void {
  host.commands.set('get_time_offset', () => {
    if (world.sntpDown) {
      return new Promise((_, reject) =>
        setTimeout(() => reject('el servidor de hora no respondió'), world.sntpSlowFail ? 3000 : 5),
      );
    }
    const measured = Math.trunc(world.skew + rng.range(-OFFSET_NOISE_MS, OFFSET_NOISE_MS));
    return new Promise((resolve) => setTimeout(() => resolve(measured), rng.range(2, 40)));
  });
}

/** The disturbances, in a busy stretch of a few rounds, and the end: two calm rounds later. */
function planDisturbances(rng: Random, world: World): Plan {
  const { roundMs, start, server } = world;
  const firstDue = Date.parse(server.pending.endedAt) - start;
  const drawTimes = (from: number, to: number) => {
    const out: number[] = [];
    for (let t = firstDue + Math.max(0, Math.ceil((from - firstDue) / roundMs)) * roundMs; t < to; t += roundMs)
      out.push(t);
    return out;
  };
  const busy = rng.int(3, 7) * roundMs;
  const disturbances = makeSchedule(rng, busy, drawTimes);
  const calm = Math.max(busy, ...disturbances.map(disturbedUntil));
  const end = calm + 2 * roundMs + 60_000;
  for (const d of disturbances) world.log(`planned ${JSON.stringify(d)}`);
  return { drawTimes, disturbances, end };
}

function makeChecker(world: World, plan: Plan): Checker {
  const { server, start } = world;
  const ids = new Map<string, number>();
  const endedAt = (id: string) => {
    if (!ids.has(id)) {
      const g = server.pending.id === id ? server.pending : server.drawn.find((x) => x.id === id);
      if (g) ids.set(id, Date.parse(g.endedAt) - start);
    }
    return ids.get(id);
  };
  return new Checker({
    now: world.since,
    roundMs: world.roundMs,
    skew: () => world.skew,
    endedAt,
    serverPendingId: () => server.pending.id,
    serverLastDrawnId: () => server.drawn[0]?.id ?? '',
    draws: () => server.draws.map((d) => ({ ...d, endedAt: d.endedAt - start, drawnAt: d.drawnAt - start })),
    drawTimes: plan.drawTimes,
    disturbances: plan.disturbances,
    end: plan.end,
    log: world.log,
  });
}

function mountPage(): Page {
  onlineManager.setOnline(true);
  focusManager.setFocused(undefined);
  const [health, setHealth] = createSignal(NO_REQUESTS);
  const client = createDisplayQueryClient(
    watchedServices(displayServices, (ok) => setHealth((h) => afterAnswer(h, ok, Date.now()))),
  );
  client.mount();
  return { client, health };
}

/** Runs the clock to the end, checking the invariants every step. */
async function play(world: World, checker: Checker, end: number): Promise<void> {
  while (world.since() < end) {
    await vi.advanceTimersByTimeAsync(STEP_MS);
    checker.step();
    world.reports.step();
  }
  checker.finish();
  world.reports.finish();
}

/** Stops the server, unmounts the page and gives the real clock back. */
function takeDown(world: World, page: Page): void {
  world.server.stop();
  page.client.unmount();
  page.client.clear();
  onlineManager.setOnline(true);
  focusManager.setFocused(undefined);
  vi.clearAllTimers();
  vi.useRealTimers();
}
