// The right TV switched off and on again and again on one running app, in the states other
// faults leave it in: after a renderer crash and reload, after every renderer was killed at once,
// right after the display opened, during a reload from the console (and one racing the removal),
// and during the draws that come by (rounds of 30 s). Watched at the
// X level every 100 ms from the removal to the return: no window of the app but the left display
// ever covers the left TV, the right display's window is not mapped while its monitor is away,
// and it is back full screen on its monitor soon after the monitor returns.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, waitFor } from '../../testkit/app.mjs';
import { DISPLAY_PATH, DISPLAY_URL, MONITORS, closeDisplay, displayLabel } from '../../testkit/display.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { displaysByMonitor } from '../../testkit/round.mjs';
import { killRenderers } from '../../testkit/renderers.mjs';
import { switchOffRight, switchOnRight, rightIsOn } from '../../testkit/monitors.mjs';
import { mappedWindows, watchLeftTv, windowsFillingMonitors } from '../../testkit/x-watch.mjs';
import { startRig } from '../faults/rig.mjs';

const REPEATS = Number(process.env.VEXAL_MONITOR_REPEATS ?? 30);
const RIGHT = MONITORS[1];
const OFF_MS = 1500;
const BACK_WITHIN_MS = 5000;

let rig;
// The desktop's own windows (the window manager's, the compositor's), there before the app.
let desktopOwn = new Set();

before(async () => {
  if (!rightIsOn()) switchOnRight();
  desktopOwn = new Set(mappedWindows().map((w) => w.id));
  rig = await startRig();
  await rig.signIn();
  await rig.startDisplays();
});
after(async () => {
  if (!rightIsOn()) switchOnRight();
  await rig?.stop();
});

/** States to switch the monitor off in, one per repetition in turn. */
const STATES = [
  { name: 'at rest', async prepare() {} },
  {
    name: 'after the right renderer crashed and reloaded',
    async prepare() {
      const cdp = await rig.shows.right.target().createCDPSession();
      await cdp.send('Page.crash').catch(() => undefined);
      await sleep(300);
      rig.shows = await displaysByMonitor(rig.app, 2);
    },
  },
  {
    name: 'right after the right display opened',
    async prepare() {
      await closeDisplay(rig.shows.right);
      await waitFor(async () => (await rig.app.pages(DISPLAY_URL)).length === 1, { what: 'the right display closed' });
      // As the console opens one; the monitor goes as soon as the host has taken the window.
      const options = {
        label: displayLabel(2),
        url: DISPLAY_PATH,
        ...RIGHT,
        decorations: false,
        fullscreen: true,
        focus: true,
      };
      assert.equal((await hostInvoke(rig.main, 'plugin:webview|create_webview_window', { options })).ok, true);
    },
  },
  {
    // What the console's reload does: close the window and at once open a new one on its monitor.
    name: 'during a reload from the console',
    async prepare() {
      await closeDisplay(rig.shows.right);
      await openOnRight();
    },
  },
  {
    // The console's reload racing the removal: the new window is asked where no monitor is.
    name: 'a reload from the console just after the monitor went',
    async prepare() {},
    async whileOff() {
      await closeDisplay(rig.shows.right);
      await openOnRight();
    },
  },
  {
    name: 'after every renderer was killed at once',
    async prepare() {
      killRenderers(rig.app);
      await sleep(500);
      rig.shows = await displaysByMonitor(rig.app, 2);
      rig.main = await rig.app.main();
    },
  },
];

/** Opens a display on the right monitor as the console does; returns once the host took it. */
async function openOnRight() {
  const options = {
    label: displayLabel(2),
    url: DISPLAY_PATH,
    ...RIGHT,
    decorations: false,
    fullscreen: true,
    focus: true,
  };
  assert.equal((await hostInvoke(rig.main, 'plugin:webview|create_webview_window', { options })).ok, true);
}

test(`the right TV switched off and on ${REPEATS} times: no other window covers the left TV, and the right display comes back`, async () => {
  const failures = [];
  const timings = [];
  for (let i = 0; i < REPEATS; i++) {
    const state = STATES[i % STATES.length];
    console.log(`repetition ${i + 1}: ${state.name}`);
    rig.shows = await displaysByMonitor(rig.app, 2).catch(async (e) => {
      const labels = (await hostInvoke(rig.main, 'plugin:window|get_all_windows').catch(() => ({}))).value;
      const pages = await Promise.all(
        (await rig.app.pages(DISPLAY_URL)).map((p) =>
          p.evaluate(() => [location.href, screenX, innerWidth, document.visibilityState]).catch((x) => x.message),
        ),
      );
      throw new Error(
        `${e.message}: windows ${JSON.stringify(labels)}, display pages ${JSON.stringify(pages)}, X ${JSON.stringify(windowsFillingMonitors())}`,
      );
    });
    await state.prepare();
    const before = windowsFillingMonitors();
    assert.ok(before.left.length >= 1, `repetition ${i + 1} (${state.name}): the left display fills the left TV`);
    const leftIds = before.left;
    const rightIds = before.right;
    switchOffRight();
    let problems;
    try {
      const racing = state.whileOff?.();
      problems = await watchLeftTv(OFF_MS, { leftIds, hiddenIds: rightIds, desktopOwn, phase: 'off' });
      await racing;
    } finally {
      switchOnRight();
    }
    const on = Date.now();
    let back = null;
    while (Date.now() - on < BACK_WITHIN_MS && back === null) {
      problems.push(...(await watchLeftTv(100, { leftIds, desktopOwn, phase: 'back' })));
      if (windowsFillingMonitors().right.length >= 1) back = Date.now() - on;
    }
    if (back === null) problems.push(`back: no window filled the right monitor ${BACK_WITHIN_MS} ms after it returned`);
    else timings.push(back);
    if (problems.length) failures.push(`repetition ${i + 1} (${state.name}): ${problems.join(' | ')}`);
  }
  console.log(`right display back after ${timings.map((t) => `${t}`).join(', ')} ms`);
  assert.deepEqual(failures, []);
});
