// After a power cut: two displays running, the app killed with SIGKILL and started again on
// the same user folders. Both displays come back full screen on their own monitors and count
// down within 15 s of the console showing the screen manager, also when the game server was
// down during the restart (they come back when it does); after a sign-out nothing comes back.
// The figures (start to both counting) are printed for the record.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, screenshotDesktop, sleep, waitFor } from '../../testkit/app.mjs';
import { displayRecord, displaysCounting, powerCut as cut } from '../../testkit/restore.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { waitForScreenManager, waitForLogin, livePages, xWindowsCovering, netWmState } from '../../testkit/console.mjs';
import { signInThroughForm, startDisplay, displaysByMonitor } from '../../testkit/round.mjs';
import { DISPLAY_URL, MONITORS } from '../../testkit/display.mjs';
import { readSettings, waitForSettings } from '../../testkit/store.mjs';
import { switchOffRight, switchOnRight, rightIsOn } from '../../testkit/monitors.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';

const dataDir = mkdtempSync(join(tmpdir(), 'vexal-gs-restore-'));
const GS = { roundSeconds: ROUND_SECONDS, dataDir, extraArgs: ['--jackpot-chance', '0', '--quiet'] };
const WITHIN_MS = 15_000;

let server;
let sntp;
let app;
let main;
const figures = [];

/** The draw put far enough away that no display waits out a draw while the test looks. */
async function drawFarAway() {
  await server.control('draw-in', { seconds: 200 });
}

/** Two displays started through the panels, and the record of both saved in the settings file. */
async function twoDisplaysRunning() {
  await startDisplay(main, 1);
  await startDisplay(main, 2);
  await displaysByMonitor(app, 2);
  const s = await waitForSettings(app.dirs, (x) => displayRecord(x).length === 2, 'both displays recorded');
  return displayRecord(s);
}

/** A power cut: the app killed and started again (after `meanwhile`). */
async function powerCut(meanwhile) {
  ({ app, main } = await cut(app, meanwhile));
}

const bothCounting = (timeoutMs, monitors = MONITORS) => displaysCounting(app, { timeoutMs, monitors });

/** Each monitor is covered by a visible window in the window manager's full-screen state. */
function assertFullScreenOnEach() {
  for (const m of MONITORS) {
    const ids = xWindowsCovering({ x: m.x, y: m.y, w: m.width, h: m.height });
    assert.ok(
      ids.some((id) => netWmState(id).includes('_NET_WM_STATE_FULLSCREEN')),
      `no full-screen window on ${JSON.stringify(m)}`,
    );
  }
}

before(async () => {
  if (!rightIsOn()) switchOnRight();
  server = await startGameServer(GS);
  sntp = await startSntp();
  app = await startApp();
  main = await app.main();
  await signInThroughForm(main);
});

after(async () => {
  if (!rightIsOn()) switchOnRight();
  await app?.stop();
  await sntp?.close();
  await server?.stop();
  if (figures.length) console.log(`restore figures:\n${figures.join('\n')}`);
});

test('killed with two displays running, started again: both back full screen on their monitors and counting', async () => {
  await drawFarAway();
  const recorded = await twoDisplaysRunning();
  assert.deepEqual(recorded, ['DUMMY0:VUZA4ZUV', 'RIGHT:VUZA4ZUV']);
  const before = readSettings(app.dirs);

  await powerCut();
  const started = app.spawnedAt;
  await waitForScreenManager(main, 2);
  const shown = Date.now();
  const counting = await bothCounting(WITHIN_MS + 10_000);
  screenshotDesktop('restore-after-kill');
  figures.push(
    `  server up:   start → screen manager ${shown - started} ms, screen manager → both counting ${counting - shown} ms, start → both counting ${counting - started} ms`,
  );
  assert.ok(counting - shown <= WITHIN_MS, `both counting ${counting - shown} ms after the screen manager showed`);
  assertFullScreenOnEach();
  assert.equal((await livePages(app.browser, DISPLAY_URL)).length, 2);
  // The token and the record are as they were: nothing else of the file changed.
  assert.deepEqual(readSettings(app.dirs), before);
});

test('the game server down during the restart: the console waits, and the displays come back when it does', async () => {
  await drawFarAway();
  await displaysByMonitor(app, 2);
  await server.stop();
  await powerCut();
  const started = app.spawnedAt;
  await waitForLogin(main);
  await waitFor(
    async () =>
      /Esperando al servidor para restaurar 2 pantallas/.test(await main.evaluate(() => document.body.innerText)),
    { timeoutMs: 10_000, what: 'the notice that the server is awaited' },
  );
  await sleep(8000);
  assert.equal((await livePages(app.browser, DISPLAY_URL)).length, 0, 'no display while the server is down');
  assert.deepEqual(displayRecord(readSettings(app.dirs)), ['DUMMY0:VUZA4ZUV', 'RIGHT:VUZA4ZUV'], 'the record is kept');

  server = await startGameServer(GS);
  const up = Date.now();
  await waitForScreenManager(main, 2);
  const shown = Date.now();
  const counting = await bothCounting(WITHIN_MS + 10_000);
  screenshotDesktop('restore-after-outage');
  figures.push(
    `  server down: start → server up ${up - started} ms, server up → screen manager ${shown - up} ms, screen manager → both counting ${counting - shown} ms, server up → both counting ${counting - up} ms`,
  );
  assert.ok(counting - shown <= WITHIN_MS, `both counting ${counting - shown} ms after the screen manager showed`);
  assertFullScreenOnEach();
});

test('a monitor gone at the restart: the display of the other comes back and the console names the missing one', async () => {
  await drawFarAway();
  await displaysByMonitor(app, 2);
  try {
    await powerCut(() => switchOffRight());
    await waitForScreenManager(main, 1);
    await waitFor(
      async () =>
        (await main.evaluate(() => document.body.innerText)).includes(
          'Monitor RIGHT no conectado: VUZA4ZUV no se restauró',
        ),
      { timeoutMs: WITHIN_MS, what: 'the notice naming the missing monitor' },
    );
    await bothCounting(WITHIN_MS, [MONITORS[0]]);
    assert.equal((await livePages(app.browser, DISPLAY_URL)).length, 1);
    // The record now holds what runs.
    await waitForSettings(
      app.dirs,
      (x) => displayRecord(x).join() === 'DUMMY0:VUZA4ZUV',
      'the record of the one display',
    );
  } finally {
    switchOnRight();
  }
});

test('signed out, then killed and started again: nothing comes back', async () => {
  await main.evaluate(() =>
    document.querySelector('header[data-drag-region] button[aria-label="Cerrar sesión"]').click(),
  );
  await waitForLogin(main);
  await waitFor(async () => (await livePages(app.browser, DISPLAY_URL)).length === 0, {
    timeoutMs: 15_000,
    what: 'the displays closed by the sign-out',
  });
  const s = await waitForSettings(
    app.dirs,
    (x) => !('displays' in x) && !('access_token' in x),
    'record and token removed',
  );
  assert.deepEqual(s, {});

  await powerCut();
  await waitForLogin(main);
  await sleep(10_000);
  assert.equal((await livePages(app.browser, DISPLAY_URL)).length, 0);
  assert.equal(await main.evaluate(() => location.pathname), '/login');
  assert.doesNotMatch(await main.evaluate(() => document.body.innerText), /restaurar/i);
});
