// How display sessions end in the real app with displays on both monitors: a token the server
// expired, "Detener todo", sign-out, and closing the main window before the last display.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, screenshotDesktop, sleep, waitFor, CONSOLE_URL } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import {
  signInThroughForm,
  startDisplay,
  displaysByMonitor,
  isSignedOut,
  panelHeader,
  showPanel,
  clickText,
} from '../../testkit/round.mjs';
import { DISPLAY_URL, closeDisplay } from '../../testkit/display.mjs';
import { storedToken, tokenLeaks } from '../../testkit/store.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';

let server;
let sntp;
let app;
let main;

async function startBoth() {
  await startDisplay(main, 1);
  await startDisplay(main, 2);
  return displaysByMonitor(app, 2);
}

async function noDisplays() {
  await waitFor(async () => (await app.pages(DISPLAY_URL)).length === 0, {
    timeoutMs: 15000,
    what: 'every display closed',
  });
}

before(async () => {
  server = await startGameServer({ roundSeconds: ROUND_SECONDS, extraArgs: ['--jackpot-chance', '0', '--quiet'] });
  sntp = await startSntp();
  app = await startApp();
  main = await app.main();
});

after(async () => {
  await app?.stop();
  await sntp?.close();
  await server?.stop();
});

test('a token expired on the server closes both displays at their next request and signs the console out', async () => {
  await signInThroughForm(main);
  // The displays ask the server again only at their draw, so it is brought near first.
  await server.control('draw-in', { seconds: 30 });
  await startBoth();
  const { expired } = await server.control('expire-tokens');
  assert.ok(expired >= 1);
  await waitFor(async () => (await app.pages(DISPLAY_URL)).length === 0, {
    timeoutMs: 60000,
    what: 'both displays closed by the 401',
  });
  await waitFor(() => isSignedOut(main), { timeoutMs: 10000, what: 'login page after the unauthorized event' });
  await waitFor(() => storedToken(app.dirs) === null, {
    timeoutMs: 5000,
    what: 'the expired token removed from "settings.bin"',
  });
  assert.equal(app.proc.exitCode, null);
});

test('"Detener todo" closes both displays and returns both panels to idle', async () => {
  await signInThroughForm(main);
  await startBoth();
  await clickText(main, 'button', 'Detener todo');
  await noDisplays();
  for (const n of [1, 2]) {
    await showPanel(main, n);
    assert.equal(
      await waitFor(async () => ((await panelHeader(main)) === `pantalla ${n}` ? `pantalla ${n}` : null)),
      `pantalla ${n}`,
    );
  }
});

test('signing out closes every display and shows the login page', async () => {
  await startBoth();
  await main.click('button[aria-label="Cerrar sesión"]');
  await noDisplays();
  assert.ok(await isSignedOut(main));
  await waitFor(() => storedToken(app.dirs) === null, {
    timeoutMs: 5000,
    what: 'the token removed from "settings.bin"',
  });
});

test('closing the main window leaves the displays running; closing the last one ends the process with 0', async () => {
  await signInThroughForm(main);
  // The store writes its file shortly after the change.
  const token = await waitFor(() => storedToken(app.dirs), { what: 'the sign-in stored a token' });
  const shows = await startBoth();
  // The window goes away during the click, so the click itself may report the target closed.
  await main.click('button[aria-label="Cerrar"]').catch(() => undefined);
  await waitFor(async () => !(await app.pages(CONSOLE_URL)).length, { what: 'main window closed' });
  await sleep(2500);
  assert.equal(app.proc.exitCode, null, 'still running with displays open');
  const a = await shows.right.evaluate(() => document.querySelector('[data-testid="countdown"]').textContent);
  await sleep(2100);
  const b = await shows.right.evaluate(() => document.querySelector('[data-testid="countdown"]').textContent);
  assert.notEqual(a, b, 'the display on the right still counts down');
  screenshotDesktop('session-main-closed');
  await closeDisplay(shows.left);
  await sleep(1500);
  assert.equal(app.proc.exitCode, null, 'still running with one display open');
  await closeDisplay(shows.right);
  const code = await Promise.race([app.exited, sleep(15000).then(() => 'still running')]);
  assert.equal(code, 0);
  assert.deepEqual(tokenLeaks(app, token), [], 'the token is only in "settings.bin"');
});
