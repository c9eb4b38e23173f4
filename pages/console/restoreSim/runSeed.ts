// One seeded run of the console after a restart: the session, the window registry, the
// display record's keeper and the restore, wired as the console wires them, over the fake
// host, with a model of the game server (up or down, tokens accepted or expired, slow
// answers) and an operator and a desktop that do things at random times: cancel, sign out,
// sign in, start and stop displays, windows closed, a display refused with 401, monitors
// switched off and on, the console page starting over while its displays run (its renderer
// ended). The screen manager is modelled as the page runs it: shown while signed in, one panel
// per listed monitor, each registered with the restore, armed once there are panels.
// Invariants are checked after every step, among them: never two displays on one monitor.
import { createRoot, createEffect, on } from 'solid-js';
import { vi } from 'vitest';
import { Store, type Monitor } from '@shared/host';
import { DISPLAY_WINDOW_PREFIX } from '@shared/facts';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { UNAUTHORIZED_EVENT, UNAUTHORIZED_MESSAGE } from '@shared/api/messages';
import { Random } from '@shared/testing/random';
import type { SeedOutcome } from '@shared/testing/seeds';
import { authService } from '../authService';
import { createConsoleState, readLastRun } from '../consoleState';
import { DISPLAYS_KEY, recordOf, type RecordedDisplay } from '../screenManager/displayRecord';
import { RESTORE_SECONDS } from '../screenManager/displayRestore';
import { createPanelState, type PanelState } from '../screenManager/panelState';
import { findOpenDisplays } from '../screenManager/openDisplays';

const UNIVERSE = ['DUMMY0', 'RIGHT', 'THIRD'];
const RUN_MS = 90_000;
const GAME = 'VUZA4ZUV';

const monitorOf = (name: string): Monitor => ({
  name,
  scaleFactor: 1,
  position: { x: UNIVERSE.indexOf(name) * 1920, y: 0 },
  size: { width: 1920, height: 1080 },
});

/** The fake clock's time when each run starts. */
const START_MS = 1_800_000_000_000;

interface Panel {
  state: PanelState;
  dispose(): void;
}

export async function runSeed(seed: number): Promise<SeedOutcome> {
  // A fresh fake clock for every seed: nothing one run leaves pending reaches the next.
  vi.useFakeTimers({ now: START_MS });
  try {
    return await runOn(seed);
  } finally {
    vi.useRealTimers();
  }
}

async function runOn(seed: number): Promise<SeedOutcome> {
  const rng = new Random(seed);
  const trace: string[] = [];
  const violations: string[] = [];
  const t0 = Date.now();
  const now = () => Date.now() - t0;
  const log = (s: string) => trace.push(`${String(now()).padStart(6)} ${s}`);
  const violate = (s: string) => {
    if (violations.length < 20) violations.push(`${now()} ms: ${s}`);
    log(`VIOLATION ${s}`);
  };

  // The desktop and what the last run left.
  const host: FakeHost = installFakeHost();
  setUnauthorizedHandler(null);
  host.monitors = UNIVERSE.filter((_, i) => i === 0 || rng.chance(0.6)).map(monitorOf);
  const file = host.store('settings.bin');
  const kind = rng.pick(['absent', 'corrupt', 'valid', 'valid', 'valid'] as const);
  let stored: unknown;
  if (kind === 'corrupt') stored = rng.pick([{ DUMMY0: GAME }, 'x', [{ monitor: 'DUMMY0' }], [null]]);
  if (kind === 'valid') {
    const names = UNIVERSE.filter(() => rng.chance(0.6));
    stored = names.map((monitor) => ({ monitor, game: rng.chance(0.05) ? 'OLD' : GAME }));
  }
  if (stored !== undefined) file.set(DISPLAYS_KEY, stored);
  const validTokens = new Set<string>(['GOOD']);
  const token = rng.pick(['', 'GOOD', 'GOOD', 'GOOD', 'STALE']);
  if (token !== '') file.set('access_token', token);
  log(`monitors ${host.monitors.map((m) => m.name)} record ${JSON.stringify(stored)} token "${token}"`);

  // The game server.
  let up = rng.chance(0.5);
  let upSince = up ? 0 : Infinity;
  let lastMe: { at: number; status: number } | null = null;
  host.http = async (req) => {
    await new Promise((r) => setTimeout(r, rng.chance(0.8) ? rng.range(5, 200) : rng.range(200, 4000)));
    if (!up) throw 'connection refused';
    const bearer = /^Bearer (.*)$/.exec(req.headers.authorization ?? '')?.[1] ?? '';
    const status = validTokens.has(bearer) ? 200 : 401;
    if (req.url.endsWith('/auth/me')) lastMe = { at: now(), status };
    return status === 200
      ? { status, headers: { 'content-type': 'application/json' }, body: '{"username":"cajero"}' }
      : { status, body: '' };
  };

  const store = await Store.load('settings.bin');
  // The console page: made at start and again when the page starts over while the app runs (its
  // renderer ended), finding the display windows still open.
  let last = await readLastRun(store);
  let state = createConsoleState(store, last);
  let { session, registry, restore } = state;

  // Sign-outs under way (by the title bar, a 401 to the console, or a display's event).
  let signingOut = 0;
  const countSignOuts = () => {
    const logout = session.logout.bind(session);
    session.logout = () => {
      signingOut++;
      const p = logout();
      p.finally(() => signingOut--).catch(() => undefined);
      return p;
    };
  };
  countSignOuts();

  // What the invariants follow.
  let countingSince: number | null = null;
  // The countdown's last end that was no cancel: when, and how long it had counted.
  let fired: { at: number; counted: number } | null = null;
  let ended = false; // cancelled or dropped: the restore may start nothing from here on
  let signedInByHand = false;
  let dirty = false; // the record has had reason to be rewritten since the last sign-in
  const startedBy = new Set<string>();
  const watch = () =>
    createRoot((dispose) => {
      createEffect(
        on(restore.phase, (p, prev) => {
          log(`phase ${prev ?? '-'} → ${p}`);
          if (prev === 'counting' && countingSince !== null && (p === 'idle' || p === 'done'))
            fired = { at: now(), counted: now() - countingSince };
          countingSince = p === 'counting' ? now() : null;
          if (prev === 'resuming' && p === 'pending' && !signedInByHand) {
            if (lastMe?.status !== 200)
              violate(`resumed without the server accepting the token (${JSON.stringify(lastMe)})`);
          }
        }),
      );
      createEffect(
        on(
          () => session.isAuthenticated,
          (signedIn) => {
            log(`signed ${signedIn ? 'in' : 'out'}`);
            dirty = false;
          },
        ),
      );
      createEffect(
        on(
          () => registry.entries,
          () => (dirty = true),
          { defer: true },
        ),
      );
      return dispose;
    });
  let disposeWatch = watch();

  // The screen manager: shown while signed in, one panel per listed monitor.
  const panels = new Map<string, Panel>();
  const syncScreenManager = async () => {
    const shown = session.isAuthenticated;
    const listed = shown ? host.monitors.map((m) => m.name) : [];
    for (const [name, p] of panels) {
      if (listed.includes(name)) continue;
      p.dispose();
      panels.delete(name);
    }
    listed.forEach((name, i) => {
      if (panels.has(name)) return;
      const made = createRoot((dispose) => {
        const panelState = createPanelState({
          monitor: () => monitorOf(name),
          number: () => i + 1,
          registry,
          logout: () => session.logout(),
        });
        const unregister = restore.register(name, (game) => {
          log(`restore starts ${game.name} on ${name}`);
          if (ended) violate(`restore started ${name} after it was cancelled or dropped`);
          if (fired?.at !== now() || fired.counted < RESTORE_SECONDS * 1000 - 1)
            violate(`restore started ${name} but not as its countdown ran out (${JSON.stringify(fired)})`);
          if (startedBy.has(name)) violate(`restore started ${name} twice`);
          startedBy.add(name);
          const recorded = restore.record.find((d) => d.monitor === name);
          if (recorded?.game !== game.name)
            violate(`restore started ${game.name} on ${name}, recorded ${recorded?.game}`);
          if (!host.monitors.some((m) => m.name === name)) violate(`restore started on ${name}, which is not listed`);
          dirty = true;
          panelState.startGame(game);
        });
        return {
          state: panelState,
          dispose() {
            unregister();
            dispose();
          },
        };
      });
      panels.set(name, made);
    });
    if (shown && panels.size > 0) restore.arm();
    if (!shown) restore.disarm();
  };

  const storedRecord = (): RecordedDisplay[] => (file.get(DISPLAYS_KEY) as RecordedDisplay[] | undefined) ?? [];
  // Display windows on each monitor (by the place they were opened at).
  const displaysOn = () => {
    const count = new Map<string, string[]>();
    for (const [label, o] of host.windows) {
      if (!label.startsWith(DISPLAY_WINDOW_PREFIX)) continue;
      const name = UNIVERSE[Math.floor(Number(o.x ?? 0) / 1920)];
      count.set(name, [...(count.get(name) ?? []), label]);
    }
    return count;
  };
  const check = () => {
    for (const [name, labels] of displaysOn())
      if (labels.length > 1) violate(`${labels.length} displays on ${name}: ${labels.join(', ')}`);
    const signedIn = session.isAuthenticated;
    if (!signedIn && signingOut === 0 && file.has('access_token') === false && file.has(DISPLAYS_KEY)) {
      // Only a stored record from the last run, never touched, may sit beside no token.
      if (last.token !== '' || JSON.stringify(file.get(DISPLAYS_KEY)) !== JSON.stringify(stored))
        violate(`signed out without a token, yet a record is stored: ${JSON.stringify(file.get(DISPLAYS_KEY))}`);
    }
    const phase = restore.phase();
    if (signedIn && signingOut === 0 && dirty && (phase === 'idle' || phase === 'done')) {
      // A display parked on a monitor that is away when the console page started again is not
      // found (it has no monitor then), so it is not listed; its entry in the record stays.
      const parked = (d: RecordedDisplay) =>
        parkedAtRestart.has(d.monitor) && !host.monitors.some((m) => m.name === d.monitor);
      const want = recordOf(registry.entries);
      if (JSON.stringify(storedRecord().filter((d) => !parked(d))) !== JSON.stringify(want.filter((d) => !parked(d))))
        violate(`stored record ${JSON.stringify(storedRecord())}, running ${JSON.stringify(want)}`);
    }
    const tokenNow = file.get('access_token');
    if (phase === 'resuming' && tokenNow === undefined && signingOut === 0)
      violate('waiting for the server to accept a token that is no longer stored');
    const waited = now() - Math.max(upSince, pageSince);
    if (phase === 'resuming' && up && waited > 10_000 && typeof tokenNow === 'string') {
      violate(`still waiting for the server, up for ${waited} ms`);
    }
  };

  // Starts the check of the stored token, as the console does at start.
  let resumed = state.resume(() => authService.loadUser());
  let pageSince = now(); // when the console page started
  let parkedAtRestart = new Set<string>(); // monitors away with a display open when it started

  // The page starts over: the old page's panels, watchers and state go; a new one is made over
  // the same settings file and desktop, as the console's start makes it.
  const restartConsole = async () => {
    for (const p of panels.values()) p.dispose();
    panels.clear();
    disposeWatch();
    // Nothing of the old page runs on: its timers and answers die with its renderer.
    restore.drop();
    state.dispose();
    const found = await findOpenDisplays();
    parkedAtRestart = new Set(
      [...displaysOn()]
        .filter(([name, labels]) => labels.length && !host.monitors.some((m) => m.name === name))
        .map(([name]) => name),
    );
    last = await readLastRun(store);
    state = createConsoleState(store, last, found);
    ({ session, registry, restore } = state);
    countSignOuts();
    ended = false;
    startedBy.clear();
    fired = null;
    countingSince = null;
    signedInByHand = false;
    dirty = false;
    disposeWatch = watch();
    pageSince = now();
    log(`console page started again; found ${JSON.stringify(found)}`);
    resumed = state.resume(() => authService.loadUser());
  };

  type Act = [weight: number, name: string, act: () => void | Promise<void>];
  let tokenSerial = 0;
  const acts: Act[] = [
    [
      3,
      'server',
      () => {
        up = !up;
        upSince = up ? now() : Infinity;
        log(`server ${up ? 'up' : 'down'}`);
      },
    ],
    [
      1,
      'expire',
      () => {
        validTokens.clear();
        log('server expires every token');
      },
    ],
    [
      2,
      'cancel',
      () => {
        const p = restore.phase();
        if (p === 'resuming' || p === 'counting') {
          log('operator cancels');
          ended = true;
          dirty = true;
          restore.cancel();
        }
      },
    ],
    [
      1,
      'sign-out',
      () => {
        if (!session.isAuthenticated) return;
        log('operator signs out');
        ended = true;
        session.logout().catch(() => undefined);
        registry.stopAll().catch(() => undefined);
      },
    ],
    [
      2,
      'sign-in',
      () => {
        if (session.isAuthenticated || !up) return;
        const t = `T${++tokenSerial}`;
        validTokens.add(t);
        log(`operator signs in (${t})`);
        signedInByHand = true;
        void store.set('access_token', t).then(() => session.setAuthenticated(true, t));
      },
    ],
    [
      3,
      'start',
      () => {
        const idle = [...panels].filter(([, p]) => !p.state.projecting());
        if (idle.length === 0) return;
        const [name, p] = rng.pick(idle);
        log(`operator starts on ${name}`);
        p.state.choose(GAME);
        p.state.start();
      },
    ],
    [
      2,
      'stop',
      () => {
        const busy = [...panels].filter(([, p]) => p.state.projecting());
        if (busy.length === 0) return;
        const [name, p] = rng.pick(busy);
        log(`operator stops ${name}`);
        p.state.stop();
      },
    ],
    [
      1,
      'close',
      () => {
        const open = host.displayLabels();
        if (open.length === 0) return;
        const label = rng.pick(open);
        log(`window ${label} closed`);
        host.destroy(label);
      },
    ],
    [
      2,
      'display-401',
      () => {
        const open = host.displayLabels();
        const tokenNow = file.get('access_token');
        if (open.length === 0 || (typeof tokenNow === 'string' && validTokens.has(tokenNow))) return;
        const label = rng.pick(open);
        log(`display ${label} refused: broadcasts and closes`);
        ended = true;
        host.deliver(UNAUTHORIZED_EVENT, { error: UNAUTHORIZED_MESSAGE }, null);
        host.destroy(label);
      },
    ],
    [
      1,
      'monitor',
      () => {
        const name = rng.pick(UNIVERSE.slice(1));
        const on = host.monitors.some((m) => m.name === name);
        host.monitors = on
          ? host.monitors.filter((m) => m.name !== name)
          : UNIVERSE.filter((n) => n === name || host.monitors.some((m) => m.name === n)).map(monitorOf);
        log(`monitor ${name} ${on ? 'off' : 'on'}`);
      },
    ],
    [
      1,
      'console-restart',
      async () => {
        log('the console page ends (renderer gone) and starts again');
        await restartConsole();
      },
    ],
    [
      1,
      'dismiss',
      () => {
        if (restore.phase() === 'done') {
          log('operator closes the notice');
          restore.dismiss();
        }
      },
    ],
  ];
  const total = acts.reduce((s, a) => s + a[0], 0);
  const pickAct = () => {
    let r = rng.next() * total;
    for (const a of acts) if ((r -= a[0]) < 0) return a;
    return acts[acts.length - 1];
  };
  const quiet = rng.chance(0.2); // some runs only wait: the restore on its own

  try {
    while (now() < RUN_MS) {
      await vi.advanceTimersByTimeAsync(rng.chance(0.3) ? rng.range(2000, 12_000) : rng.range(20, 1500));
      if (!quiet || rng.chance(0.1)) await pickAct()[2]();
      await vi.advanceTimersByTimeAsync(0);
      await syncScreenManager();
      await vi.advanceTimersByTimeAsync(0);
      check();
    }
    // Let everything under way finish, with the server up.
    up = true;
    upSince = now();
    await vi.advanceTimersByTimeAsync(20_000);
    await syncScreenManager();
    await vi.advanceTimersByTimeAsync(10_000);
    check();
    if (restore.phase() === 'resuming' && typeof file.get('access_token') === 'string')
      violate('the run ends still waiting for the server');
    void resumed;
  } finally {
    for (const p of panels.values()) p.dispose();
    state.dispose();
    disposeWatch();
    setUnauthorizedHandler(null);
  }
  return { violations, trace };
}
