// A 4K TV and a TV at scale 1.5 (scripts/desktop.sh with VEXAL_DESKTOP_LAYOUT=big; scripts/e2e.sh
// runs this suite on such a desktop of its own): a display on each, through a draw and a jackpot
// win. Nothing leaves the window, every picture shown is drawn from at least 90 % of the device
// pixels it covers (the 2× files), and the screenshots show the countdown and the board.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startApp, screenshotDesktop, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { BIG_TVS, openDisplay, picturesShown, readDisplay } from '../../testkit/display.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { nextEvent, watchDisplay } from '../../testkit/round.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';

const onBigDesktop = () => {
  try {
    return / UHD /.test(execFileSync('xrandr', ['--listmonitors'], { encoding: 'utf8' }));
  } catch {
    return false;
  }
};

let sntp;
let server;
let app;
let token;
const shows = {}; // monitor name → the display's page

before(async () => {
  if (!onBigDesktop()) return;
  sntp = await startSntp();
  server = await startGameServer({ roundSeconds: 3600 });
  token = await server.login();
  // One game drawn before the displays open, as at a venue (the first game a display sees drawn
  // is otherwise announced as soon as it arrives).
  await server.control('draw-in', { seconds: 0 });
  await waitFor(async () => (await server.get('/games?limit=1', token)).length > 0, { what: 'a first drawn game' });
  app = await startApp({
    env: { QT_SCREEN_SCALE_FACTORS: BIG_TVS.map((m) => `${m.name}=${m.scale}`).join(';') },
  });
});

after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

/** What must hold on a display whatever it shows: the layout inside the window, pictures sharp. */
async function checkDisplay(name, page) {
  const layout = await page.evaluate(() => {
    const inside = (sel) => {
      const el = document.querySelector(sel);
      if (!el) return `${sel} missing`;
      const r = el.getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5
        ? null
        : `${sel} at ${Math.round(r.left)},${Math.round(r.top)}–${Math.round(r.right)},${Math.round(r.bottom)}`;
    };
    const selectors = [
      '[data-testid="title"]',
      '[data-testid="meter"]',
      '[data-testid="countdown"]',
      '[data-number="1"]',
      '[data-number="80"]',
      '[data-testid="progress"]',
      '[data-testid="payouts"]',
    ];
    return {
      size: [innerWidth, innerHeight, devicePixelRatio],
      outside: selectors.map(inside).filter(Boolean),
      countdownPx: parseFloat(getComputedStyle(document.querySelector('[data-testid="countdown"]')).fontSize),
      boardPx: parseFloat(getComputedStyle(document.querySelector('[data-number="80"]')).fontSize),
    };
  });
  assert.deepEqual(layout.outside, [], `${name}: parts outside the window`);
  const pictures = await picturesShown(page);
  const soft = pictures.filter((p) => p.share < 0.9);
  assert.deepEqual(soft, [], `${name}: pictures drawn from under 90 % of the pixels they cover`);
  return { layout, pictures };
}

test('a 4K TV and a TV at scale 1.5 each show a display through a draw and a jackpot win, whole and sharp', async (t) => {
  if (!app) return t.skip('not on the big-screen desktop (VEXAL_DESKTOP_LAYOUT=big)');
  const main = await app.main();
  const monitors = (await hostInvoke(main, 'plugin:window|available_monitors')).value;
  assert.deepEqual(
    monitors.map((m) => [m.name, m.scaleFactor, m.size.width, m.size.height]),
    BIG_TVS.map((m) => [m.name, m.scale, m.width, m.height]),
  );
  await storeToken(main, token);
  // A display keeps counting to the draw time it first took: the draw (with a winner) is set now.
  await server.control('force-jackpot');
  await server.control('draw-in', { seconds: 40 });
  const places = BIG_TVS.map(({ x, y, width, height }) => ({ x, y, width, height }));
  for (const [i, m] of BIG_TVS.entries())
    shows[m.name] = (await openDisplay(app, main, { monitor: i, monitors: places })).page;

  for (const [name, page] of Object.entries(shows)) {
    const m = BIG_TVS.find((x) => x.name === name);
    const filling = [m.width / m.scale, m.height / m.scale, m.scale];
    await waitFor(
      async () =>
        JSON.stringify(await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio])) ===
        JSON.stringify(filling),
      { what: `${name}: the window filling its TV at ×${m.scale}` },
    );
    await waitFor(async () => /^00:[1-9]\d$/.test((await readDisplay(page)).countdown ?? ''), {
      timeoutMs: 20_000,
      what: `${name}: counting down to the draw`,
    });
    const { layout } = await checkDisplay(name, page);
    console.log(
      `${name}: countdown ${layout.countdownPx} css px, board numbers ${layout.boardPx} css px at ×${m.scale}`,
    );
  }
  screenshotDesktop('big-screens-counting');

  // The new game's balls roll in, then the winner's overlay comes up with its pictures. The pages
  // log their own changes: a 4K page on this path is slow to answer while it animates.
  const watches = Object.fromEntries(
    await Promise.all(Object.entries(shows).map(async ([n, p]) => [n, await watchDisplay(p)])),
  );
  const [first] = await server.get('/games?limit=1', token);
  for (const [name, watch] of Object.entries(watches)) {
    await nextEvent(watch, 'round', (v) => v !== '' && v !== String(first.round), { timeoutMs: 60_000 });
    await sleep(name === 'UHD' ? 4000 : 0);
  }
  screenshotDesktop('big-screens-draw');
  for (const [name, page] of Object.entries(shows)) await checkDisplay(name, page);

  const up = {};
  await Promise.all(
    Object.entries(watches).map(async ([name, watch]) => {
      up[name] = (await nextEvent(watch, 'overlay', (v) => v === true, { timeoutMs: 45_000 })).at;
    }),
  );
  // Time for the 4K page's first frame of the overlay, its largest pictures decoded.
  await sleep(1500);
  screenshotDesktop('big-screens-jackpot');
  for (const [name, page] of Object.entries(shows)) {
    const { pictures } = await checkDisplay(name, page);
    const files = pictures.map((p) => `${p.file.replace(/-[\w-]{8}\.png$/, '.png')} ${p.width}/${p.covers}`);
    console.log(`${name} with the winner: ${files.join(', ')}`);
    assert.ok(pictures.length >= 5, `${name}: the overlay's pictures are shown`);
  }
  for (const [name, watch] of Object.entries(watches)) {
    const down = await nextEvent(watch, 'overlay', (v) => v === false, { since: up[name], timeoutMs: 20_000 });
    const shownMs = down.at - up[name];
    assert.ok(shownMs >= 14_000 && shownMs <= 16_500, `${name}: the winner shown for ${shownMs} ms`);
  }
});
