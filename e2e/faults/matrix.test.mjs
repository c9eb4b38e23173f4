// The whole fault matrix on the real app; prints the table (fault, expected, observed).
// Run with scripts/faults.sh (about 20 minutes). FAULTS_ONLY=<regular expression> keeps the
// faults whose name matches (the start with the game server down always runs: it sets up the app).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { userDirs } from '../../testkit/app.mjs';
import { startRig } from './rig.mjs';
import { SCENARIOS, STORE_SCENARIOS } from './scenarios.mjs';
import { recovers, stillRunning } from './checks.mjs';
import { runScenarios, printTable } from './table.mjs';
import { INVALID_CREDENTIALS as INVALID } from '../../testkit/console.mjs';

const only = process.env.FAULTS_ONLY ? new RegExp(process.env.FAULTS_ONLY, 'i') : null;
const picked = (list) => list.filter((s) => !only || only.test(s.name));
const rows = [];
let rig;
after(async () => {
  await rig?.stop();
  printTable(rows);
});

test('game server down at start, then the whole matrix on one app', async () => {
  rig = await startRig({ withServer: false });
  const t = Date.now();
  let observed;
  let ok = true;
  try {
    await rig.signIn().catch(() => undefined);
    const text = await rig.main.evaluate(() => document.body.innerText);
    stillRunning(rig);
    assert.ok(text.includes(INVALID), 'the sign-in failure message is shown');
    await rig.startServer();
    await rig.signIn();
    await rig.startDisplays();
    observed = `login shows "${INVALID}"; after the server came up: signed in, displays current after ${await recovers(rig)} s`;
  } catch (e) {
    ok = false;
    observed = String(e.message ?? e).split('\n')[0];
  }
  rows.push({
    fault: 'game server down at start',
    expected: `sign-in fails with "${INVALID}"; works once the server is up`,
    observed,
    ok,
    seconds: Math.round((Date.now() - t) / 1000),
  });
  assert.ok(ok, observed);
  await runScenarios(rig, picked(SCENARIOS), rows);
  await rig.stop();
  rig = null;
  assert.deepEqual(
    rows.filter((r) => !r.ok).map((r) => r.fault),
    [],
  );
});

for (const s of picked(STORE_SCENARIOS)) {
  test(s.name, async () => {
    const dirs = userDirs();
    s.prepare(dirs);
    rig = await startRig({ dirs });
    const [row] = await runScenarios(rig, [s]);
    rows.push(row);
    await rig.stop();
    rig = null;
    assert.ok(row.ok, row.observed);
  });
}
