// The keno display in the running app against the demo game server and a fake time server:
// the corrected countdown, a whole draw cycle with its animations, the history, the jackpot
// winner overlay, and recovery from a game server outage without a reload. Both a 1920 × 1080
// full-screen display and a narrow window run side by side and are photographed at every
// stage into e2e/artifacts/display-*.png.
//
// The demo server runs with hour-long rounds so that only the test decides when a draw
// happens (POST /test/draw-in right after each draw, before the display asks for the next
// pending game). VEXAL_E2E_FULL=1 keeps the server down for a full minute instead of 20 s.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, shootPage, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import {
  displayLog,
  openDisplay,
  picturesShown,
  readDisplay,
  secondsOf,
  watchDisplay,
} from '../../testkit/display.mjs';
import { storeToken } from '../../testkit/store.mjs';

const OUTAGE_MS = process.env.VEXAL_E2E_FULL === '1' ? 60_000 : 20_000;
const SKEW_MS = 6000;

let app, server, sntp, token, dataDir;
/** The two display windows: `tv` full screen on the 1920 × 1080 monitor, `narrow` 700 px wide. */
const win = {};
/** Draw time (ms) of the pending game the test set last. */
let drawAt;
/** The game whose draw the test watched. */
let watched;

const games = async () => server.get('/games?limit=10', token);
const newest = async () => (await games())[0];
const remaining = (endedAt, skew = 0) => (Date.parse(endedAt) - (Date.now() + skew)) / 1000;

async function shootBoth(stage) {
  await shootPage(win.tv, `display-${stage}-tv`);
  await shootPage(win.narrow, `display-${stage}-narrow`);
}

/** Sets the next draw `seconds` from now; the answer is the pending game. */
async function drawIn(seconds) {
  const g = await server.control('draw-in', { seconds });
  drawAt = Date.parse(g.endedAt);
  return g;
}

/** Waits for the server to draw a game other than `previousId`, then returns it. */
async function serverDraws(previousId, timeoutMs = 40_000) {
  return waitFor(
    async () => {
      const g = await newest();
      return g && g.id !== previousId ? g : null;
    },
    { timeoutMs, intervalMs: 150, what: 'server draw' },
  );
}

/** Samples a display every `everyMs` until `until` returns true for a sample (or the time runs out). */
async function sample(page, { everyMs = 200, forMs, until = () => false }) {
  const out = [];
  const end = Date.now() + forMs;
  while (Date.now() < end) {
    const s = await readDisplay(page);
    out.push(s);
    if (until(s)) break;
    await sleep(everyMs);
  }
  return out;
}

before(async () => {
  sntp = await startSntp({ skewMs: 0 });
  server = await startGameServer({ roundSeconds: 3600 });
  dataDir = server.data;
  token = await server.login();
  // One game drawn before the display opens, so that the watched draw has a predecessor.
  await drawIn(0);
  await serverDraws(undefined);
  app = await startApp();
});

after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

test('before any data arrives both displays show the full, empty layout', async () => {
  const main = await app.main();
  await storeToken(main, token);
  await drawIn(48);
  // Every answer is held back a while, so the first pictures are taken before any data.
  await server.control('faults', { count: 8, latencyMs: 6000 });
  win.tv = (await openDisplay(app, main)).page;
  win.narrow = (await openDisplay(app, main, { fullscreen: false, x: 2000, y: 40, width: 700, height: 900 })).page;
  for (const page of [win.tv, win.narrow]) {
    const d = await readDisplay(page);
    assert.deepEqual(
      {
        countdown: d.countdown,
        historyTimer: d.historyTimer,
        progress: d.progress,
        round: d.round,
        strip: d.strip,
        lit: d.lit,
        amount: d.amount,
        overlay: d.overlay,
      },
      {
        countdown: '00:00',
        historyTimer: '00:00',
        progress: '100%',
        round: '',
        strip: [],
        lit: [],
        amount: '000000',
        overlay: false,
      },
    );
    const dashes = await page.$$eval(
      '[data-testid="payouts"] tbody td',
      (tds) => tds.filter((td) => td.textContent === '-').length,
    );
    assert.equal(dashes, 68);
    // Marks the document, so a reload later on would show.
    await page.evaluate(() => (window.__sameDocument = true));
    await watchDisplay(page);
  }
  await shootBoth('before-data');
  await server.control('faults', { count: 0 });
  assert.deepEqual((await readDisplay(win.tv)).width, 1920);
  assert.deepEqual((await readDisplay(win.narrow)).width, 700);
});

test('the narrow window stacks the board and history above the showcase and payouts, its header whole', async () => {
  const box = (page) =>
    page.evaluate(() => {
      const r = (el) => el.getBoundingClientRect();
      const board = r(document.querySelector('[data-number="80"]'));
      const showcase = r(document.querySelector('[data-testid="progress"]'));
      return {
        boardBottom: board.bottom,
        boardRight: board.right,
        showcaseTop: showcase.top,
        showcaseLeft: showcase.left,
      };
    });
  const narrow = await box(win.narrow);
  assert.ok(narrow.showcaseTop > narrow.boardBottom, JSON.stringify(narrow));
  // The logo gives way: the meter holds its whole row (sign, digits, word) and the title stays
  // inside the window.
  for (const page of [win.narrow, win.tv]) {
    const header = await page.evaluate(() => {
      const box = (el) => el.getBoundingClientRect();
      const meter = box(document.querySelector('[data-testid="meter"]'));
      const row = [...document.querySelector('[data-testid="meter"] > div').children].map(box);
      const title = box(document.querySelector('[data-testid="title"]'));
      return {
        width: window.innerWidth,
        rowInMeter: row.every((r) => r.left >= meter.left && r.right <= meter.right),
        titleInWindow: title.left >= meter.right && title.right <= window.innerWidth,
      };
    });
    assert.deepEqual(header, { width: header.width, rowInMeter: true, titleInWindow: true });
  }
  const tv = await box(win.tv);
  assert.ok(tv.showcaseLeft > tv.boardRight, JSON.stringify(tv));
});

test('the countdown runs on the corrected clock', async () => {
  const pending = await server.get('/games/get_game_pending', token);
  assert.equal(Date.parse(pending.endedAt), drawAt);
  // Each countdown change, stamped when it happened, against endedAt − (now + skew): the text
  // is whole seconds, so it lies at most 1 s under the exact remaining time.
  const lagOf = (e, skew) => secondsOf(e.countdown) - (Date.parse(pending.endedAt) - (e.t + skew)) / 1000;
  const fits = (e, skew) => {
    if (!e.countdownChanged) return true; // logged for another change: not a tick
    const lag = lagOf(e, skew);
    return lag > -1.2 && lag <= 0.2;
  };
  const ticks = async (page, since, n) =>
    waitFor(
      async () => {
        const log = (await displayLog(page, since)).filter((e) => e.countdownChanged && e.countdown !== '00:00');
        return log.length >= n ? log : null;
      },
      { timeoutMs: 15_000, what: `${n} countdown ticks` },
    );

  // With the time server agreeing with this machine the countdown is endedAt − now.
  for (const page of [win.tv, win.narrow]) {
    const log = await ticks(page, 0, 3);
    for (const e of log) assert.ok(fits(e, 0), `countdown ${e.countdown} off by ${lagOf(e, 0)} s`);
  }
  await shootBoth('counting');

  // A time server 6 s ahead of this machine: from the next offset refresh (every 5 s) on, the
  // display counts down 6 s less than the uncorrected local clock would.
  const skewFrom = Date.now();
  sntp.set({ skewMs: SKEW_MS });
  const skewed = await waitFor(
    async () => {
      const log = await displayLog(win.tv, skewFrom);
      const first = log.findIndex((e) => e.countdownChanged && e.countdown !== '00:00' && fits(e, SKEW_MS));
      return first >= 0 && log.length - first >= 3 ? log.slice(first) : null;
    },
    { timeoutMs: 12_000, what: 'countdown on the skewed clock' },
  ).catch(async (e) => {
    const log = await displayLog(win.tv, skewFrom - 3000);
    throw new Error(
      `${e.message}; ticks [ms from the change, text, lag on the machine clock]: ${JSON.stringify(log.map((x) => [x.t - skewFrom, x.countdown, lagOf(x, 0).toFixed(2)]))}`,
    );
  });
  assert.ok(skewed[0].t - skewFrom < 7500, 'the new offset applied within one refresh');
  for (const e of skewed)
    assert.ok(fits(e, SKEW_MS), `countdown ${e.countdown} off by ${lagOf(e, SKEW_MS)} s on the skewed clock`);
  const backFrom = Date.now();
  sntp.set({ skewMs: 0 });
  await waitFor(
    async () => {
      const log = await displayLog(win.tv, backFrom);
      const first = log.findIndex((e) => e.countdownChanged && e.countdown !== '00:00' && fits(e, 0));
      return first >= 0 && log.length - first >= 2;
    },
    { timeoutMs: 12_000, what: 'countdown back on the machine clock' },
  );
  const left = remaining(pending.endedAt);
  assert.ok(left > 3, `the draw is still ${left} s away when the clock is back`);
});

test('a draw: "00:00", then 2–3 s later the drawn game rolls in one ball per second', async () => {
  const previous = await newest();
  const shownBefore = (await readDisplay(win.tv)).round;
  assert.equal(shownBefore, previous.round, 'the last drawn game is shown from the start');
  const arrival = await waitFor(
    async () => (await displayLog(win.tv, drawAt - 5000)).find((e) => e.round !== shownBefore),
    { timeoutMs: 45_000, intervalMs: 200, what: 'the drawn game on the display' },
  );
  const zero = (await displayLog(win.tv, drawAt - 5000)).find((e) => e.countdown === '00:00');
  assert.ok(zero, 'the countdown reached 00:00');
  assert.ok(zero.t >= drawAt - 1200 && zero.t <= drawAt + 800, `"00:00" ${zero.t - drawAt} ms from the draw time`);
  const after = arrival.t - zero.t;
  assert.ok(after >= 1900 && after <= 4000, `drawn game ${after} ms after "00:00"`);

  const drawn = await newest();
  watched = drawn;
  assert.notEqual(drawn.id, previous.id);
  // Fix the next round's time now, before the display asks for the pending game again; the
  // next draw will carry the jackpot win.
  await server.control('force-jackpot');
  const next = await drawIn(27);
  assert.equal(arrival.round, drawn.round);
  assert.deepEqual((await readDisplay(win.tv)).strip, drawn.balls);

  // Animated: the strip, the board and the showcase show the balls one at a time, in order.
  const run = await sample(win.tv, { everyMs: 150, forMs: 9000, until: (s) => s.t - arrival.t > 8000 });
  for (const s of run) {
    const k = s.stripVisible.length;
    const since = (s.t - arrival.t) / 1000;
    assert.ok(
      k >= Math.floor(since) - 1 && k <= Math.ceil(since) + 2,
      `${k} balls visible ${since.toFixed(2)} s after arrival; samples [s, balls, animations, visibility]: ${JSON.stringify(run.map((x) => [((x.t - arrival.t) / 1000).toFixed(1), x.stripVisible.length, x.animations, x.visibility]))}`,
    );
    assert.deepEqual(s.stripVisible, drawn.balls.slice(0, k));
    const firstK1 = new Set(drawn.balls.slice(0, k + 1));
    assert.ok(
      s.lit.every((n) => firstK1.has(n)),
      `lit ${s.lit} with ${k} balls in`,
    );
    assert.ok(s.lit.length >= k - 1, `only ${s.lit.length} cells lit with ${k} balls in`);
    assert.ok(
      s.showcaseVisible.every((n) => firstK1.has(n)) && s.showcaseVisible.length <= 2,
      `showcase ${s.showcaseVisible}`,
    );
  }
  const last = run.at(-1);
  // The balls keep coming one per second: judged against the last sample's own time, since a
  // loaded machine may take the last sample earlier than planned.
  const lastSince = (last.t - arrival.t) / 1000;
  const inStrip = last.stripVisible.length;
  assert.ok(
    inStrip >= 3 && inStrip >= Math.floor(lastSince) - 2 && inStrip <= Math.min(20, Math.ceil(lastSince) + 2),
    `after ${lastSince.toFixed(1)} s: ${inStrip} balls`,
  );

  // A picture while a ball stands alone on the showcase, full size.
  await waitFor(
    async () =>
      win.tv.evaluate(() => {
        const shown = [...document.querySelectorAll('.showcase-ball')].map((b) => getComputedStyle(b));
        return (
          shown.filter((c) => Number(c.opacity) > 0.05).length === 1 && shown.some((c) => Number(c.opacity) > 0.97)
        );
      }),
    { timeoutMs: 6000, intervalMs: 40, what: 'a ball alone on the showcase' },
  );
  await shootBoth('mid-draw');

  // Settled: twenty balls side by side, their cells lit, the showcase empty again.
  await waitFor(async () => (await readDisplay(win.tv)).stripVisible.length === 20, {
    timeoutMs: 16_000,
    what: 'all balls in',
  });
  await sleep(1200);
  for (const page of [win.tv, win.narrow]) {
    const d = await readDisplay(page);
    assert.deepEqual(d.stripVisible, drawn.balls);
    assert.deepEqual(
      d.lit,
      [...drawn.balls].sort((a, b) => a - b),
    );
    assert.deepEqual(d.showcaseVisible, []);
    // The history gained the game drawn before, its balls in ascending order.
    assert.deepEqual(d.history[0], [previous.round, ...[...previous.balls].sort((a, b) => a - b).map(String)]);
  }
  // Side by side from the left edge of the ball area, one ball width apart.
  const placed = await win.tv.$$eval('.ball', (bs) => {
    const area = bs[0].parentElement.getBoundingClientRect();
    return {
      width: bs[0].getBoundingClientRect().width,
      lefts: bs.map((b) => b.getBoundingClientRect().left - area.left),
    };
  });
  assert.ok(
    placed.lefts.every((l, i) => Math.abs(l - i * placed.width) <= 1),
    `strip positions ${placed.lefts} for balls ${placed.width} px wide`,
  );
  await shootBoth('after-draw');

  // The follow-up refresh picks up the next pending game: the countdown starts again.
  const restarted = await waitFor(
    async () => (await displayLog(win.tv, arrival.t)).find((e) => e.countdown !== '00:00'),
    { timeoutMs: 12_000, what: 'countdown restarted' },
  );
  const lag = secondsOf(restarted.countdown) - (Date.parse(next.endedAt) - restarted.t) / 1000;
  assert.ok(lag > -1.2 && lag <= 0.2, `restarted countdown off by ${lag} s`);
});

test('a jackpot win is announced over the whole screen about 21 s after the draw, for 15 s', async () => {
  const won = await serverDraws(watched.id);
  // Next round well after the overlay, when the server will be down.
  await drawIn(34);
  const club = await server.get('/club/find-club-by-cashier', token);
  const record = await server.get(`/api/jackpot/${won.id}/${club.id}`, token);
  assert.notEqual(record.ticketId, '', 'the forced draw won the jackpot');

  const shownAt = await waitFor(
    async () => (await displayLog(win.tv, Date.parse(won.endedAt))).find((e) => e.overlay)?.t,
    {
      timeoutMs: 30_000,
      intervalMs: 200,
      what: 'jackpot overlay',
    },
  );
  const after = (shownAt - Date.parse(won.endedAt)) / 1000;
  // About 21 s: the 00:00 tick, 3 s, 18 s, then the requests; a loaded machine adds a few seconds.
  assert.ok(after > 19 && after < 28, `overlay ${after} s after the draw time`);
  await sleep(600);
  for (const page of [win.tv, win.narrow]) {
    const o = await page.evaluate(() => {
      const el = document.querySelector('[data-testid="jackpot-overlay"]');
      const r = el.getBoundingClientRect();
      const top = document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2);
      return {
        text: el.textContent,
        amount: el.querySelector('[data-testid="jackpot-amount"]').textContent,
        covers: r.width === window.innerWidth && r.height === window.innerHeight,
        onTop: el.contains(top),
      };
    });
    assert.ok(o.covers && o.onTop, 'the overlay covers the window');
    assert.ok(o.text.includes('ROUND') && o.text.includes('#27356'));
    assert.ok(o.text.includes(`#${record.cupon}`), `coupon #${record.cupon} in ${o.text}`);
    assert.equal(o.amount, new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 }).format(record.amount));
    // A 1080p TV and a window on a 1280 × 1024 monitor take the 1× pictures only (2× ones would
    // be decoded for nothing), each drawn from at least 90 % of the pixels it covers.
    const pictures = await picturesShown(page);
    assert.ok(pictures.length >= 6, JSON.stringify(pictures));
    assert.deepEqual(
      pictures.filter((p) => p.file.includes('@2x') || p.share < 0.9),
      [],
      'a 2× or a soft picture',
    );
  }
  await shootBoth('jackpot');
});

test('the display rides out a game server outage and recovers without a reload', async () => {
  const lastSeen = await newest();
  // Down before the next draw: the display's post-draw fetch and pending refresh fail.
  await server.stop();
  const downAt = Date.now();
  // The overlay still goes away 15 s after it came.
  const shown = (await displayLog(win.tv, downAt - 30_000)).find((e) => e.overlay);
  const hidden = await waitFor(async () => (await displayLog(win.tv, shown.t)).find((e) => !e.overlay), {
    timeoutMs: 20_000,
    what: 'overlay hidden',
  });
  const up = (hidden.t - shown.t) / 1000;
  assert.ok(up > 14.8 && up < 15.8, `overlay up for ${up} s`);
  await sleep(Math.max(0, OUTAGE_MS - (Date.now() - downAt)));
  const during = await readDisplay(win.tv);
  assert.deepEqual(during.stripVisible, lastSeen.balls, 'the last good game stays on screen');
  await shootBoth('outage');

  // Back on the same data, with 30 s rounds: the missed draw is caught up and a new round pending.
  server = await startGameServer({ roundSeconds: 30, dataDir });
  const caughtUp = await serverDraws(lastSeen.id, 5000);
  // The display takes up a pending round of the restarted server and counts down to it (a
  // round due within the display's next poll may pass by uncounted: the next one is taken).
  const counted = await waitFor(
    async () => {
      const pending = await server.get('/games/get_game_pending', token);
      const d = await readDisplay(win.tv);
      const lag = secondsOf(d.countdown) - remaining(pending.endedAt);
      return d.countdown !== '00:00' && lag > -1.2 && lag <= 0.2 ? pending : null;
    },
    { timeoutMs: 45_000, intervalMs: 300, what: 'countdown for a new round' },
  );
  // Its draw brings fresh data: the newest game, and the game before it in the history.
  const fresh = await waitFor(async () => (await games()).find((g) => g.id === counted.id), {
    timeoutMs: 40_000,
    intervalMs: 300,
    what: 'draw of the counted round',
  });
  const previous = (await games())[1];
  await waitFor(async () => (await readDisplay(win.tv)).round === fresh.round, {
    timeoutMs: 6000,
    what: 'new round on the display',
  });
  await waitFor(async () => (await readDisplay(win.tv)).history[0]?.[0] === previous.round, {
    timeoutMs: 10_000,
    what: 'history refreshed',
  });
  assert.ok(Number(previous.round) >= Number(caughtUp.round));
  for (const page of [win.tv, win.narrow]) {
    assert.equal(await page.evaluate(() => window.__sameDocument === true), true, 'same document, no reload');
    await waitFor(async () => (await readDisplay(page)).strip.join() === fresh.balls.join(), {
      timeoutMs: 6000,
      what: 'the new game on both displays',
    });
  }
  await shootBoth('recovered');
});
