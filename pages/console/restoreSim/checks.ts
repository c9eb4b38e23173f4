// The invariants of a restore run, checked after every step and at its end; among them: never
// two displays on one monitor.
import { DISPLAYS_KEY, recordOf, type RecordedDisplay } from '../screenManager/displayRecord';
import { displaysOn, type World } from './world';

export function check(w: World): void {
  const { t, desk } = w;
  const { file } = desk;
  for (const [name, labels] of displaysOn(desk.host))
    if (labels.length > 1) t.violate(`${labels.length} displays on ${name}: ${labels.join(', ')}`);
  const signedIn = w.session.isAuthenticated;
  if (!signedIn && w.signingOut === 0 && file.has('access_token') === false && file.has(DISPLAYS_KEY)) {
    // Only a stored record from the last run, never touched, may sit beside no token.
    if (w.last.token !== '' || JSON.stringify(file.get(DISPLAYS_KEY)) !== JSON.stringify(desk.stored))
      t.violate(`signed out without a token, yet a record is stored: ${JSON.stringify(file.get(DISPLAYS_KEY))}`);
  }
  const phase = w.restore.phase();
  if (signedIn && w.signingOut === 0 && w.dirty && (phase === 'idle' || phase === 'done')) checkRecord(w);
  const tokenNow = file.get('access_token');
  if (phase === 'resuming' && tokenNow === undefined && w.signingOut === 0)
    t.violate('waiting for the server to accept a token that is no longer stored');
  const waited = t.now() - Math.max(desk.upSince, w.pageSince);
  if (phase === 'resuming' && desk.up && waited > 10_000 && typeof tokenNow === 'string') {
    t.violate(`still waiting for the server, up for ${waited} ms`);
  }
}

/** The stored record is what runs, once nothing is under way. */
function checkRecord(w: World): void {
  const { host, file } = w.desk;
  const storedRecord = (): RecordedDisplay[] => (file.get(DISPLAYS_KEY) as RecordedDisplay[] | undefined) ?? [];
  // A display parked on a monitor that is away when the console page started again is not
  // found (it has no monitor then), so it is not listed; its entry in the record stays.
  const parked = (d: RecordedDisplay) =>
    w.parkedAtRestart.has(d.monitor) && !host.monitors.some((m) => m.name === d.monitor);
  const want = recordOf(w.registry.entries);
  if (JSON.stringify(storedRecord().filter((d) => !parked(d))) !== JSON.stringify(want.filter((d) => !parked(d))))
    w.t.violate(`stored record ${JSON.stringify(storedRecord())}, running ${JSON.stringify(want)}`);
}

/** The last check, once everything under way has finished. */
export function checkEnd(w: World): void {
  check(w);
  if (w.restore.phase() === 'resuming' && typeof w.desk.file.get('access_token') === 'string')
    w.t.violate('the run ends still waiting for the server');
}
