// Checks shared by every fault: the app still runs, no display is blank or shows an error,
// the displays come back to the server's newest round, and the token stays where it belongs.
import assert from 'node:assert/strict';
import { sleep } from '../../testkit/net.mjs';
import { displayState, visibleProblems, waitUntilCurrent } from '../../testkit/display-health.mjs';
import { tokenLeaks } from '../../testkit/store.mjs';

export function stillRunning(rig) {
  assert.equal(rig.app.proc.exitCode, null, `the app exited (${rig.app.proc.exitCode})`);
}

/** During a fault: each display painted, without an error text, keeping `kept` (its last good round). */
export async function keepsLastGoodData(rig, kept) {
  stillRunning(rig);
  const seen = [];
  for (const [k, p] of Object.entries(rig.shows)) {
    const s = await displayState(p);
    assert.deepEqual(visibleProblems(s), [], `${k} display`);
    const isDefault = s.round === '' && s.balls.length === 0;
    if (kept) {
      assert.equal(s.round, kept[k].round, `${k} display keeps round ${kept[k].round}`);
      assert.deepEqual(s.balls, kept[k].balls, `${k} display keeps its balls`);
    }
    seen.push(isDefault ? `${k} the default game, ${s.rows} rows` : `${k} round ${s.round}, ${s.rows} rows`);
  }
  return seen.join('; ');
}

export async function snapshot(rig) {
  const out = {};
  for (const [k, p] of Object.entries(rig.shows)) out[k] = await displayState(p);
  return out;
}

/** After a fault: both displays back on the newest round and counting; returns seconds taken. */
export async function recovers(rig, timeoutMs = 100000) {
  const t = Date.now();
  for (const p of Object.values(rig.shows))
    await waitUntilCurrent(p, rig.server, rig.token, { timeoutMs: timeoutMs - (Date.now() - t) });
  return ((Date.now() - t) / 1000).toFixed(0);
}

/** The countdown text changes within a few seconds (the clock is not frozen). */
export async function countdownRuns(page) {
  const a = (await displayState(page)).countdown;
  for (let i = 0; i < 8; i++) {
    await sleep(500);
    if ((await displayState(page)).countdown !== a) return true;
  }
  return a !== '00:00' ? false : 'at 00:00';
}

export function noTokenLeak(rig) {
  if (!rig.appToken) return;
  assert.deepEqual(tokenLeaks(rig.app, rig.appToken), [], 'the token is only in "settings.bin"');
}
