// A TV switched off and on while both monitors project: the display of the missing monitor
// is hidden but keeps running, never covers the other TV, and is back full screen on its own
// monitor within seconds when the monitor returns; the console follows by itself.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, screenshotDesktop, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { counter, xWindowsCovering } from '../../testkit/console.mjs';
import {
  signInThroughForm,
  startDisplay,
  displaysByMonitor,
  panelHeader,
  showPanel,
  clickText,
} from '../../testkit/round.mjs';
import { DISPLAY_URL, MONITORS } from '../../testkit/display.mjs';
import { displayState, visibleProblems, waitUntilCurrent } from '../../testkit/display-health.mjs';
import { switchOffRight, switchOnRight, rightIsOn, windowView, covers } from '../../testkit/monitors.mjs';

let server;
let sntp;
let app;
let main;
let token;
let resized = false;

const [LEFT_MONITOR, RIGHT_MONITOR] = MONITORS;

const view = windowView;

/** Visible X windows exactly the size and place of monitor `m`. */
const coveringWindows = (m) => xWindowsCovering({ x: m.x, y: m.y, w: m.width, h: m.height });

async function startBoth() {
  await startDisplay(main, 1);
  await startDisplay(main, 2);
  return displaysByMonitor(app, 2);
}

/** The countdown changes within a few seconds (the page runs). */
// Alive: the countdown moves, or, while it stands at "00:00" for a draw, the balls roll in (one a
// second, after 2–3 s).
async function counting(page) {
  const moved = (a, b) => a.countdown !== b.countdown || a.balls.join() !== b.balls.join();
  const first = await displayState(page);
  return waitFor(async () => moved(first, await displayState(page)), {
    timeoutMs: 6000,
    intervalMs: 200,
    what: 'the countdown to move',
  });
}

async function stopAll() {
  await clickText(main, 'button', 'Detener todo');
  await waitFor(async () => (await app.pages(DISPLAY_URL)).length === 0, {
    timeoutMs: 15000,
    what: 'every display closed',
  });
}

before(async () => {
  if (!rightIsOn()) switchOnRight();
  server = await startGameServer({ roundSeconds: 30, extraArgs: ['--jackpot-chance', '0', '--quiet'] });
  sntp = await startSntp();
  app = await startApp();
  main = await app.main();
  token = await server.login();
  await signInThroughForm(main);
});

// Each test ends with "Detener todo": every display closes, whatever the test left open.
afterEach(async () => {
  if (!rightIsOn()) switchOnRight();
  await stopAll();
  if (resized) {
    switchOffRight();
    switchOnRight();
    resized = false;
  }
});

after(async () => {
  await app?.stop();
  await sntp?.close();
  await server?.stop();
});

test('a monitor switched off hides its display without covering the other TV; switched on, the display is back full screen on it', async () => {
  const { left, right } = await startBoth();
  assert.ok(covers(await view(right), RIGHT_MONITOR));
  const onLeftTv = coveringWindows(LEFT_MONITOR);
  const onRightTv = coveringWindows(RIGHT_MONITOR);

  switchOffRight();
  try {
    await waitFor(async () => (await counter(main)).endsWith('/1'), {
      timeoutMs: 5000,
      what: 'the console to list one monitor without being shown again',
    });
    await waitFor(async () => (await view(right)).visibility === 'hidden', {
      timeoutMs: 5000,
      what: 'the right display hidden',
    });
    await sleep(1500); // let the window manager finish whatever the removal set off
    screenshotDesktop('monitors-right-off');
    const leftView = await view(left);
    assert.ok(covers(leftView, LEFT_MONITOR), `left display moved: ${JSON.stringify(leftView)}`);
    assert.equal(leftView.visibility, 'visible');
    assert.deepEqual(coveringWindows(LEFT_MONITOR), onLeftTv, 'only the left display covers the left TV');
    assert.deepEqual(visibleProblems(await displayState(left)), []);
    await counting(left);
    // The hidden display is still open and still counting.
    assert.equal((await app.pages(DISPLAY_URL)).length, 2);
    await counting(right);
  } finally {
    switchOnRight();
  }

  const t = Date.now();
  await waitFor(
    async () => {
      const v = await view(right);
      return v.visibility === 'visible' && covers(v, RIGHT_MONITOR);
    },
    { timeoutMs: 5000, intervalMs: 100, what: 'the right display full screen on its monitor again' },
  );
  console.log(`right display back full screen ${Date.now() - t} ms after the monitor returned`);
  screenshotDesktop('monitors-right-back');
  // Qt may give the window new native ids when it moves it back; the count stays, and none of
  // the left display's windows is on the right TV.
  const nowOnRightTv = coveringWindows(RIGHT_MONITOR);
  assert.equal(nowOnRightTv.length, onRightTv.length, 'the right display, and only it, covers the right TV');
  assert.deepEqual(
    nowOnRightTv.filter((id) => onLeftTv.includes(id)),
    [],
  );
  assert.deepEqual(coveringWindows(LEFT_MONITOR), onLeftTv);
  assert.ok(covers(await view(left), LEFT_MONITOR));
  await counting(right);
  await waitFor(async () => (await counter(main)).endsWith('/2'), { timeoutMs: 5000, what: 'two monitors listed' });
  await showPanel(main, 2);
  await waitFor(async () => (await panelHeader(main))?.endsWith('(proyectando)'), {
    timeoutMs: 5000,
    what: 'panel 2 showing its display as projecting',
  });
});

test('a monitor off across a draw shows the newest round when it is back', async () => {
  const { right } = await startBoth();
  await server.control('draw-in', { seconds: 6 });
  const [before] = await server.get('/games?limit=1', token);
  switchOffRight();
  try {
    await waitFor(async () => (await view(right)).visibility === 'hidden', { timeoutMs: 5000, what: 'right hidden' });
    await waitFor(
      async () => {
        const [latest] = await server.get('/games?limit=1', token);
        return latest && latest.round !== before?.round;
      },
      { timeoutMs: 20000, intervalMs: 500, what: 'a draw on the server' },
    );
    await sleep(3000);
  } finally {
    switchOnRight();
  }
  await waitFor(async () => covers(await view(right), RIGHT_MONITOR), { timeoutMs: 5000, what: 'right back' });
  const waited = await waitUntilCurrent(right, server, token, { timeoutMs: 40000 });
  console.log(`right display on the newest round ${waited} ms after it was back`);
  assert.deepEqual(visibleProblems(await displayState(right)), []);
});

test('a monitor that comes back at another size gets its display at that size', async () => {
  const { right } = await startBoth();
  switchOffRight();
  await waitFor(async () => (await view(right)).visibility === 'hidden', { timeoutMs: 5000, what: 'right hidden' });
  const smaller = { ...RIGHT_MONITOR, width: 1024, height: 768 };
  resized = true;
  switchOnRight({ width: smaller.width, height: smaller.height });
  await waitFor(
    async () => {
      const v = await view(right);
      return v.visibility === 'visible' && covers(v, smaller) ? v : null;
    },
    { timeoutMs: 5000, what: 'the right display full screen at 1024 × 768' },
  ).catch(async (e) => {
    throw new Error(`${e.message}: ${JSON.stringify(await view(right))}`);
  });
  await counting(right);
});
