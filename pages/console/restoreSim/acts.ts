// What the operator, the desktop and the game server do at random times in a restore run:
// cancel, sign out, sign in, start and stop displays, windows closed, a display refused with
// 401, monitors switched off and on, the console page starting over while its displays run.
import { UNAUTHORIZED_EVENT, UNAUTHORIZED_MESSAGE } from '@shared/api/messages';
import type { Random } from '@shared/testing/random';
import { GAME, monitorOf, restartConsole, UNIVERSE, type World } from './world';

type Act = [weight: number, name: string, act: (w: World) => void | Promise<void>];

function toggleServer(w: World): void {
  const { desk } = w;
  desk.up = !desk.up;
  desk.upSince = desk.up ? w.t.now() : Infinity;
  w.t.log(`server ${desk.up ? 'up' : 'down'}`);
}

function expireTokens(w: World): void {
  w.desk.validTokens.clear();
  w.t.log('server expires every token');
}

function cancel(w: World): void {
  const p = w.restore.phase();
  if (p === 'resuming' || p === 'counting') {
    w.t.log('operator cancels');
    w.ended = true;
    w.dirty = true;
    w.restore.cancel();
  }
}

function signOut(w: World): void {
  if (!w.session.isAuthenticated) return;
  w.t.log('operator signs out');
  w.ended = true;
  w.session.logout().catch(() => undefined);
  w.registry.stopAll().catch(() => undefined);
}

function signIn(w: World): void {
  if (w.session.isAuthenticated || !w.desk.up) return;
  const t = `T${++w.tokenSerial}`;
  w.desk.validTokens.add(t);
  w.t.log(`operator signs in (${t})`);
  w.signedInByHand = true;
  // The session as it is when the token is stored: the page may have started over meanwhile.
  void w.store.set('access_token', t).then(() => w.session.setAuthenticated(true, t));
}

function startDisplay(w: World): void {
  const idle = [...w.panels].filter(([, p]) => !p.state.projecting());
  if (idle.length === 0) return;
  const [name, p] = w.rng.pick(idle);
  w.t.log(`operator starts on ${name}`);
  p.state.choose(GAME);
  p.state.start();
}

function stopDisplay(w: World): void {
  const busy = [...w.panels].filter(([, p]) => p.state.projecting());
  if (busy.length === 0) return;
  const [name, p] = w.rng.pick(busy);
  w.t.log(`operator stops ${name}`);
  p.state.stop();
}

function closeWindow(w: World): void {
  const open = w.desk.host.displayLabels();
  if (open.length === 0) return;
  const label = w.rng.pick(open);
  w.t.log(`window ${label} closed`);
  w.desk.host.destroy(label);
}

/** A display whose token the server no longer takes broadcasts the 401 and closes. */
function displayRefused(w: World): void {
  const { host, file, validTokens } = w.desk;
  const open = host.displayLabels();
  const tokenNow = file.get('access_token');
  if (open.length === 0 || (typeof tokenNow === 'string' && validTokens.has(tokenNow))) return;
  const label = w.rng.pick(open);
  w.t.log(`display ${label} refused: broadcasts and closes`);
  w.ended = true;
  host.deliver(UNAUTHORIZED_EVENT, { error: UNAUTHORIZED_MESSAGE }, null);
  host.destroy(label);
}

function toggleMonitor(w: World): void {
  const { host } = w.desk;
  const name = w.rng.pick(UNIVERSE.slice(1));
  const on = host.monitors.some((m) => m.name === name);
  host.monitors = on
    ? host.monitors.filter((m) => m.name !== name)
    : UNIVERSE.filter((n) => n === name || host.monitors.some((m) => m.name === n)).map(monitorOf);
  w.t.log(`monitor ${name} ${on ? 'off' : 'on'}`);
}

async function consoleRestart(w: World): Promise<void> {
  w.t.log('the console page ends (renderer gone) and starts again');
  await restartConsole(w);
}

function dismiss(w: World): void {
  if (w.restore.phase() === 'done') {
    w.t.log('operator closes the notice');
    w.restore.dismiss();
  }
}

const ACTS: Act[] = [
  [3, 'server', toggleServer],
  [1, 'expire', expireTokens],
  [2, 'cancel', cancel],
  [1, 'sign-out', signOut],
  [2, 'sign-in', signIn],
  [3, 'start', startDisplay],
  [2, 'stop', stopDisplay],
  [1, 'close', closeWindow],
  [2, 'display-401', displayRefused],
  [1, 'monitor', toggleMonitor],
  [1, 'console-restart', consoleRestart],
  [1, 'dismiss', dismiss],
];
const TOTAL = ACTS.reduce((s, a) => s + a[0], 0);

/** An act picked by its weight. */
export function pickAct(rng: Random): Act[2] {
  let r = rng.next() * TOTAL;
  for (const a of ACTS) if ((r -= a[0]) < 0) return a[2];
  return ACTS[ACTS.length - 1][2];
}
