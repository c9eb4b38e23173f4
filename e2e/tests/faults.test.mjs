// The quick part of the fault matrix (scripts/faults.sh runs all of it): a time server that
// answers badly, 500 answers across a draw, a killed display renderer, network blips around a
// draw and a 401 mid-round, on an app with a display on each monitor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startRig } from '../faults/rig.mjs';
import { SCENARIOS } from '../faults/scenarios.mjs';
import { recovers } from '../faults/checks.mjs';
import { runScenarios, printTable } from '../faults/table.mjs';

let rig;

before(async () => {
  rig = await startRig();
  await rig.signIn();
  await rig.startDisplays();
  await recovers(rig);
});
after(async () => {
  await rig?.stop();
});

test('the app rides out the quick faults and the displays come back', async () => {
  const rows = await runScenarios(
    rig,
    SCENARIOS.filter((s) => s.fast),
  );
  printTable(rows);
  assert.deepEqual(
    rows.filter((r) => !r.ok).map((r) => `${r.fault}: ${r.observed}`),
    [],
  );
});
