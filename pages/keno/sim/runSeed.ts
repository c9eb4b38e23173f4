// One seeded run of the display's data and clock layer against the game server model, on
// fake timers, with that seed's disturbances; the same seed replays the same run exactly.
import { vi } from 'vitest';
import { focusManager, onlineManager } from '@tanstack/solid-query';
import { installFakeHost } from '@shared/testing/fakeHost';
import { createSignal } from 'solid-js';
import { createDisplayQueryClient } from '../data/queryClient';
import { displayServices } from '../data/services';
import { afterAnswer, NO_REQUESTS } from '../report/stateReport';
import { reportDisplayState } from '../report/stateReporter';
import { watchedServices } from '../report/watchedServices';
import { GameServerModel } from './gameServerModel';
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

export async function runSeed(seed: number): Promise<SeedResult> {
  const rng = new Random(seed);
  const roundMs = rng.int(45, 120) * 1000;
  const trace: string[] = [];
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  // True time when the page starts, somewhere in a round; the local clock is `skew` ahead of it.
  const start = Date.parse('2026-03-02T10:00:00Z') + rng.int(0, roundMs);
  let skew = rng.chance(0.3) ? 0 : Math.round(rng.range(-5000, 5000));
  vi.setSystemTime(start + skew);
  const trueNow = () => Date.now() - skew;
  const since = () => trueNow() - start;
  const log = (line: string) => trace.push(`${(since() / 1000).toFixed(3)} ${line}`);

  const host = installFakeHost('screen_1_VUZA4ZUV_01J');
  host.store('settings.bin').set('access_token', 'sim-token');
  const server = new GameServerModel(rng, roundMs, trueNow, log);
  server.start();
  const reports = new ReportChecker({ now: () => since(), log: (l) => log(l), secret: 'sim-token' });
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
  let sntpDown = false;
  let sntpSlowFail = false;
  host.commands.set('get_time_offset', () => {
    if (sntpDown) {
      return new Promise((_, reject) =>
        setTimeout(() => reject('el servidor de hora no respondió'), sntpSlowFail ? 3000 : 5),
      );
    }
    const measured = Math.trunc(skew + rng.range(-OFFSET_NOISE_MS, OFFSET_NOISE_MS));
    return new Promise((resolve) => setTimeout(() => resolve(measured), rng.range(2, 40)));
  });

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
  for (const d of disturbances) log(`planned ${JSON.stringify(d)}`);

  const ids = new Map<string, number>();
  const endedAt = (id: string) => {
    if (!ids.has(id)) {
      const g = server.pending.id === id ? server.pending : server.drawn.find((x) => x.id === id);
      if (g) ids.set(id, Date.parse(g.endedAt) - start);
    }
    return ids.get(id);
  };
  const checker = new Checker({
    now: since,
    roundMs,
    skew: () => skew,
    endedAt,
    serverPendingId: () => server.pending.id,
    serverLastDrawnId: () => server.drawn[0]?.id ?? '',
    draws: () => server.draws.map((d) => ({ ...d, endedAt: d.endedAt - start, drawnAt: d.drawnAt - start })),
    drawTimes,
    disturbances,
    end,
    log,
  });

  onlineManager.setOnline(true);
  focusManager.setFocused(undefined);
  const [health, setHealth] = createSignal(NO_REQUESTS);
  const client = createDisplayQueryClient(
    watchedServices(displayServices, (ok) => setHealth((h) => afterAnswer(h, ok, Date.now()))),
  );
  client.mount();
  const timers: Array<ReturnType<typeof setTimeout>> = [];
  for (const d of disturbances) {
    timers.push(setTimeout(() => begin(d), d.at));
    if (d.ms > 0) timers.push(setTimeout(() => finish(d), d.at + d.ms));
  }

  function begin(d: Disturbance): void {
    log(
      `BEGIN ${d.kind} for ${(d.ms / 1000).toFixed(1)} s ${d.mode ?? ''}${d.latency ? ` latency ${Math.round(d.latency)}` : ''}${d.jump ? ` jump ${Math.round(d.jump)}` : ''}`,
    );
    switch (d.kind) {
      case 'blip':
        server.unreachable = true;
        window.dispatchEvent(new Event('offline'));
        break;
      case 'hidden':
        focusManager.setFocused(false);
        break;
      case 'answers':
        server.fault = { mode: d.mode!, share: d.share! };
        break;
      case 'slow':
        server.slow = d.latency!;
        break;
      case 'sntp':
        sntpDown = true;
        sntpSlowFail = !!d.slowFail;
        break;
      case 'clock-jump':
        skew += Math.round(d.jump!);
        vi.setSystemTime(Date.now() + Math.round(d.jump!));
        break;
      case 'down':
      case 'restart':
        server.setUp(false);
        break;
    }
  }

  function finish(d: Disturbance): void {
    log(`END ${d.kind}`);
    switch (d.kind) {
      case 'blip':
        server.unreachable = false;
        window.dispatchEvent(new Event('online'));
        break;
      case 'hidden':
        focusManager.setFocused(true);
        break;
      case 'answers':
        server.fault = null;
        break;
      case 'slow':
        server.slow = null;
        break;
      case 'sntp':
        sntpDown = false;
        break;
      case 'down':
      case 'restart':
        server.setUp(true);
        break;
      default:
        break;
    }
  }

  const probe = mountProbe(client, checker);
  checker.probe = probe;
  // eslint-disable-next-line solid/reactivity -- the accessors are handed on and read in the reporter's effect
  const stopReports = reportDisplayState(client, probe.lead, health, (r) => reports.report(r));
  try {
    while (since() < end) {
      await vi.advanceTimersByTimeAsync(STEP_MS);
      checker.step();
      reports.step();
    }
    checker.finish();
    reports.finish();
  } catch (e) {
    checker.violations.push(
      `${(since() / 1000).toFixed(3)} CRASH ${e instanceof Error ? (e.stack ?? e.message) : String(e)}`,
    );
  } finally {
    stopReports();
    probe.dispose();
    timers.forEach(clearTimeout);
    server.stop();
    client.unmount();
    client.clear();
    onlineManager.setOnline(true);
    focusManager.setFocused(undefined);
    vi.clearAllTimers();
    vi.useRealTimers();
  }
  return {
    seed,
    violations: [...checker.violations, ...reports.violations],
    trace,
    simulated: end,
    disturbances,
  };
}
