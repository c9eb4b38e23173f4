// Each screen panel follows its TV while projecting: the display's own state line and a recent
// picture of the display window, through an outage of the game server and a renderer crash.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { shootPage, waitFor } from '../../testkit/app.mjs';
import { displaysByMonitor, showPanel } from '../../testkit/round.mjs';
import { MONITORS } from '../../testkit/display.mjs';
import { startRig } from '../faults/rig.mjs';

let rig;

before(async () => {
  rig = await startRig();
  await rig.signIn();
  await rig.startDisplays();
});
after(async () => {
  await rig?.stop();
});

const SIDES = { 1: 'left', 2: 'right' };

/** The visible panel's state line (as written, before the carousel's capitals) and live picture. */
function panelView(main) {
  return main.evaluate(() => {
    const panel = [...document.querySelectorAll('section[data-monitor]')].find((e) => e.style.display !== 'none');
    const line = panel?.querySelector('[data-testid="display-state"]');
    const img = panel?.querySelector('img[data-live]');
    const footer = document.querySelector('footer');
    return {
      // The panel and the footer under it stay inside the console's window.
      fits: !!footer && footer.getBoundingClientRect().bottom <= innerHeight,
      line: line?.textContent.trim() ?? null,
      health: line?.getAttribute('data-health') ?? null,
      picture: img?.getAttribute('src') ?? null,
      size: img ? { width: img.naturalWidth, height: img.naturalHeight } : null,
    };
  });
}

/** What a display shows: its round and countdown. */
function displayShows(page) {
  return page.evaluate(() => ({
    round: document.querySelector('[data-testid="round"]')?.textContent ?? '',
    countdown: document.querySelector('[data-testid="countdown"]')?.textContent ?? '',
  }));
}

/** Mean [r, g, b] of a picture given as a data: URL, measured in the console page. */
function meanColour(main, url) {
  return main.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 64;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0, 64, 64);
    const px = g.getImageData(0, 0, 64, 64).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) for (let c = 0; c < 3; c++) sum[c] += px[i + c];
    return sum.map((s) => Math.round(s / (px.length / 4)));
  }, url);
}

const seconds = (mmss) => {
  const [m, s] = mmss.split(':').map(Number);
  return m * 60 + s;
};

/** waitFor that tells, when it gives up, what it saw last. */
async function waitSeeing(what, timeoutMs, look) {
  let seen;
  try {
    return await waitFor(
      async () => {
        const r = await look();
        seen = r.seen;
        return r.ok ?? null;
      },
      { timeoutMs, intervalMs: 500, what },
    );
  } catch (e) {
    throw new Error(`${e.message}; last seen ${JSON.stringify(seen)}`);
  }
}

/**
 * Waits until panel `n` shows the round its display shows (a fresh server's first round has
 * none until it is drawn) and, while the display counts, a countdown that matches the TV's.
 */
async function panelFollowsItsDisplay(n, timeoutMs = 90000) {
  await showPanel(rig.main, n);
  const display = rig.shows[SIDES[n]];
  return waitSeeing(`panel ${n} following its display`, timeoutMs, async () => {
    const view = await panelView(rig.main);
    const shows = await displayShows(display);
    const seen = { line: view.line, shows };
    const m = /^Ronda (\S+) · (?:sorteando|sorteo en (\d\d:\d\d))$/.exec(view.line ?? '');
    if (!m || !shows.round || m[1] !== shows.round) return { seen };
    // The panel runs the countdown on by itself between reports: a second apart at most.
    if (m[2] && Math.abs(seconds(m[2]) - seconds(shows.countdown)) > 2) return { seen };
    return { seen, ok: view };
  });
}

/**
 * Panel `n` shows a picture of its own TV (newer than `newerThan`): small, in the monitor's
 * proportions, and in the colours of a screenshot of the display taken through DevTools.
 */
async function panelPictureMatches(n, { newerThan = null, timeoutMs = 60000 } = {}) {
  await showPanel(rig.main, n);
  const monitor = MONITORS[n - 1];
  return waitSeeing(`a live picture of TV ${n} in its panel`, timeoutMs, async () => {
    const view = await panelView(rig.main);
    if (!view.picture || view.picture === newerThan || !(view.size?.width > 0)) return { seen: view.line };
    const seen = { size: view.size, head: view.picture.slice(0, 30) };
    if (!/^data:image\/(jpeg|png);base64,/.test(view.picture) || view.size.width > 640) return { seen };
    if (Math.abs(view.size.width / view.size.height - monitor.width / monitor.height) > 0.02) return { seen };
    // Both pictures of a display at rest: during a draw the board fills by the second, and the
    // panel's picture (one every 5 s) cannot match a screenshot taken seconds after it.
    const display = rig.shows[SIDES[n]];
    if (await display.evaluate(() => document.getAnimations().some((a) => a.playState === 'running'))) {
      seen.display = 'drawing';
      return { seen };
    }
    const shot = await display.screenshot({ encoding: 'base64' });
    seen.tv = await meanColour(rig.main, `data:image/png;base64,${shot}`);
    seen.panel = await meanColour(rig.main, view.picture);
    const close = seen.tv.every((v, c) => Math.abs(v - seen.panel[c]) <= 16);
    return { seen, ok: close ? view : null };
  });
}

test('with two displays running each panel shows its round, countdown and a picture of its TV', async () => {
  for (const n of [1, 2]) {
    const view = await panelFollowsItsDisplay(n);
    assert.equal(view.health, 'ok');
    const shown = await panelPictureMatches(n);
    assert.ok(shown.fits, `panel ${n} with its picture fits the console's window`);
    await shootPage(rig.main, `panel-live-${n}-healthy`);
  }
});

test('a stopped game server shows in the panel within a minute, and the panel recovers once it is back', async () => {
  await showPanel(rig.main, 2);
  const stoppedAt = Date.now();
  await rig.stopServer();
  const down = await waitFor(
    async () => {
      const v = await panelView(rig.main);
      return v.line?.startsWith('Sin conexión con el servidor') ? v : null;
    },
    { timeoutMs: 60000, intervalMs: 500, what: 'the panel telling the server is unreachable' },
  );
  assert.ok(Date.now() - stoppedAt <= 60000);
  assert.match(down.line, /^Sin conexión con el servidor desde las \d\d:\d\d$/);
  assert.equal(down.health, 'bad');
  await shootPage(rig.main, 'panel-live-2-server-down');
  await showPanel(rig.main, 1);
  await waitFor(async () => (await panelView(rig.main)).line?.startsWith('Sin conexión'), {
    timeoutMs: 60000,
    intervalMs: 500,
    what: 'panel 1 telling the server is unreachable',
  });
  await shootPage(rig.main, 'panel-live-1-server-down');

  await rig.startServer();
  for (const n of [1, 2]) await panelFollowsItsDisplay(n);
});

test('a display whose renderer was killed comes back in its panel, state and picture', async () => {
  await showPanel(rig.main, 2);
  const before = await panelPictureMatches(2);
  const cdp = await rig.shows.right.target().createCDPSession();
  await cdp.send('Page.crash').catch(() => undefined);
  rig.shows = await waitFor(
    async () => {
      const pages = await displaysByMonitor(rig.app, 2).catch(() => null);
      if (!pages) return null;
      return (await displayShows(pages.right).catch(() => ({ round: '' }))).round !== '' ? pages : null;
    },
    { timeoutMs: 60000, intervalMs: 1000, what: 'the right display back with data' },
  );
  await panelFollowsItsDisplay(2);
  await panelPictureMatches(2, { newerThan: before.picture });
});
