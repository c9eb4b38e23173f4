// The world of one restore run: the trace, the desktop with what the last run left, the game
// server model, and the console page made over them (again when the page starts over), with
// what the invariants follow as it runs.
import { createRoot, createEffect, on } from 'solid-js';
import { Store, type Monitor } from '@shared/host';
import { DISPLAY_WINDOW_PREFIX } from '@shared/facts';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import type { Random } from '@shared/testing/random';
import { authService } from '../authService';
import { createConsoleState, readLastRun, type ConsoleState, type LastRun } from '../consoleState';
import { DISPLAYS_KEY } from '../screenManager/displayRecord';
import { findOpenDisplays } from '../screenManager/openDisplays';
import type { PanelState } from '../screenManager/panelState';

export const UNIVERSE = ['DUMMY0', 'RIGHT', 'THIRD'];
export const GAME = 'VUZA4ZUV';

export const monitorOf = (name: string): Monitor => ({
  name,
  scaleFactor: 1,
  position: { x: UNIVERSE.indexOf(name) * 1920, y: 0 },
  size: { width: 1920, height: 1080 },
});

/** Display windows on each monitor (by the place they were opened at). */
export function displaysOn(host: FakeHost): Map<string, string[]> {
  const count = new Map<string, string[]>();
  for (const [label, o] of host.windows) {
    if (!label.startsWith(DISPLAY_WINDOW_PREFIX)) continue;
    const name = UNIVERSE[Math.floor(Number(o.x ?? 0) / 1920)];
    count.set(name, [...(count.get(name) ?? []), label]);
  }
  return count;
}

/** The run's trace and the promises it saw broken, timed from the run's start. */
export interface Trace {
  trace: string[];
  violations: string[];
  now(): number;
  log(s: string): void;
  violate(s: string): void;
}

export function startTrace(): Trace {
  const trace: string[] = [];
  const violations: string[] = [];
  const t0 = Date.now();
  const now = () => Date.now() - t0;
  const log = (s: string) => trace.push(`${String(now()).padStart(6)} ${s}`);
  const violate = (s: string) => {
    if (violations.length < 20) violations.push(`${now()} ms: ${s}`);
    log(`VIOLATION ${s}`);
  };
  return { trace, violations, now, log, violate };
}

/** What the last run left: the desktop's monitors and the settings file. */
export interface LastRunLeft {
  host: FakeHost;
  file: Map<string, unknown>;
  /** The display record the last run left in the file (undefined: none). */
  stored: unknown;
  /** Tokens the game server accepts. */
  validTokens: Set<string>;
}

/** The desktop and the game server, as the run finds and changes them. */
export interface Desktop extends LastRunLeft {
  up: boolean;
  /** When the server last came up; Infinity while it is down. */
  upSince: number;
  /** The last answer to `/auth/me`: when, and its status. */
  lastMe: { at: number; status: number } | null;
}

export interface Panel {
  state: PanelState;
  dispose(): void;
}

/** The console page as it runs now, and what the invariants follow of it. */
export interface World {
  rng: Random;
  t: Trace;
  desk: Desktop;
  store: Store;
  last: LastRun;
  state: ConsoleState;
  session: ConsoleState['session'];
  registry: ConsoleState['registry'];
  restore: ConsoleState['restore'];
  /** Sign-outs under way (by the title bar, a 401 to the console, or a display's event). */
  signingOut: number;
  countingSince: number | null;
  /** The countdown's last end that was no cancel: when, and how long it had counted. */
  fired: { at: number; counted: number } | null;
  /** Cancelled or dropped: the restore may start nothing from here on. */
  ended: boolean;
  signedInByHand: boolean;
  /** The record has had reason to be rewritten since the last sign-in. */
  dirty: boolean;
  startedBy: Set<string>;
  disposeWatch: () => void;
  /** The screen manager's panels, by monitor. */
  panels: Map<string, Panel>;
  resumed: Promise<void>;
  /** When the console page started. */
  pageSince: number;
  /** Monitors away with a display open when the page started. */
  parkedAtRestart: Set<string>;
  tokenSerial: number;
}

/** The desktop's monitors and the settings file as the last run left them. */
export function lastRunOnDesktop(rng: Random, t: Trace): LastRunLeft {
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
  t.log(`monitors ${host.monitors.map((m) => m.name)} record ${JSON.stringify(stored)} token "${token}"`);
  return { host, file, stored, validTokens };
}

/** The game server: up or down, slow at times, accepting only the tokens it knows. */
export function serveGame(rng: Random, t: Trace, left: LastRunLeft): Desktop {
  const up = rng.chance(0.5);
  const desk: Desktop = { ...left, up, upSince: up ? 0 : Infinity, lastMe: null };
  desk.host.http = async (req) => {
    await new Promise((r) => setTimeout(r, rng.chance(0.8) ? rng.range(5, 200) : rng.range(200, 4000)));
    if (!desk.up) throw 'connection refused';
    const bearer = /^Bearer (.*)$/.exec(req.headers.authorization ?? '')?.[1] ?? '';
    const status = desk.validTokens.has(bearer) ? 200 : 401;
    if (req.url.endsWith('/auth/me')) desk.lastMe = { at: t.now(), status };
    return status === 200
      ? { status, headers: { 'content-type': 'application/json' }, body: '{"username":"cajero"}' }
      : { status, body: '' };
  };
  return desk;
}

/**
 * The console page as the console's start makes it over the opened settings file and what the
 * last run left in it, with its watchers, then the check of the stored token started.
 */
export function openConsole(rng: Random, t: Trace, desk: Desktop, store: Store, last: LastRun): World {
  const state = createConsoleState(store, last);
  const w: World = {
    rng,
    t,
    desk,
    store,
    last,
    state,
    session: state.session,
    registry: state.registry,
    restore: state.restore,
    signingOut: 0,
    countingSince: null,
    fired: null,
    ended: false,
    signedInByHand: false,
    dirty: false,
    startedBy: new Set<string>(),
    disposeWatch: () => undefined,
    panels: new Map<string, Panel>(),
    resumed: Promise.resolve(),
    pageSince: 0,
    parkedAtRestart: new Set<string>(),
    tokenSerial: 0,
  };
  countSignOuts(w);
  w.disposeWatch = watch(w);
  w.resumed = state.resume(() => authService.loadUser());
  w.pageSince = t.now();
  return w;
}

/** Counts the sign-outs under way through the session's `logout`. */
function countSignOuts(w: World): void {
  const logout = w.session.logout.bind(w.session);
  w.session.logout = () => {
    w.signingOut++;
    const p = logout();
    p.finally(() => w.signingOut--).catch(() => undefined);
    return p;
  };
}

/** Follows the restore's phase, the sign-in and the registry for the invariants. */
function watch(w: World): () => void {
  const { t } = w;
  return createRoot((dispose) => {
    createEffect(
      on(w.restore.phase, (p, prev) => {
        t.log(`phase ${prev ?? '-'} → ${p}`);
        if (prev === 'counting' && w.countingSince !== null && (p === 'idle' || p === 'done'))
          w.fired = { at: t.now(), counted: t.now() - w.countingSince };
        w.countingSince = p === 'counting' ? t.now() : null;
        if (prev === 'resuming' && p === 'pending' && !w.signedInByHand) {
          if (w.desk.lastMe?.status !== 200)
            t.violate(`resumed without the server accepting the token (${JSON.stringify(w.desk.lastMe)})`);
        }
      }),
    );
    createEffect(
      on(
        () => w.session.isAuthenticated,
        (signedIn) => {
          t.log(`signed ${signedIn ? 'in' : 'out'}`);
          w.dirty = false;
        },
      ),
    );
    createEffect(
      on(
        () => w.registry.entries,
        () => (w.dirty = true),
        { defer: true },
      ),
    );
    return dispose;
  });
}

/**
 * The page starts over (its renderer ended): the old page's panels, watchers and state go; a
 * new one is made over the same settings file and desktop, as the console's start makes it,
 * finding the display windows still open.
 */
export async function restartConsole(w: World): Promise<void> {
  for (const p of w.panels.values()) p.dispose();
  w.panels.clear();
  w.disposeWatch();
  // Nothing of the old page runs on: its timers and answers die with its renderer.
  w.restore.drop();
  w.state.dispose();
  const found = await findOpenDisplays();
  w.parkedAtRestart = new Set(
    [...displaysOn(w.desk.host)]
      .filter(([name, labels]) => labels.length && !w.desk.host.monitors.some((m) => m.name === name))
      .map(([name]) => name),
  );
  w.last = await readLastRun(w.store);
  w.state = createConsoleState(w.store, w.last, found);
  ({ session: w.session, registry: w.registry, restore: w.restore } = w.state);
  countSignOuts(w);
  w.ended = false;
  w.startedBy.clear();
  w.fired = null;
  w.countingSince = null;
  w.signedInByHand = false;
  w.dirty = false;
  w.disposeWatch = watch(w);
  w.pageSince = w.t.now();
  w.t.log(`console page started again; found ${JSON.stringify(found)}`);
  w.resumed = w.state.resume(() => authService.loadUser());
}
