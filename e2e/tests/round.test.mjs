// One keno round on both monitors in the real app: the countdown corrected by a time server
// that runs 2.5 s behind this machine, the draw, the ball animation, the history, the
// follow-up refresh and a forced jackpot win announced on both displays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, screenshotDesktop, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { DRAWING } from '../../testkit/paths.mjs';
import {
  signInThroughForm,
  startDisplay,
  displaysByMonitor,
  watchDisplay,
  nextEvent,
  countdownOf,
} from '../../testkit/round.mjs';

// The time server is 2.5 s behind, so the app's offset is +2500 and every display counts
// down to the draw time 2.5 s late on this machine's clock (and the game server's).
const SKEW_MS = 2500;
let server;
let sntp;
let app;
let main;
let shows;
let pending;
let drawAt;
const logs = {};

before(async () => {
  server = await startGameServer({ roundSeconds: 40, extraArgs: ['--jackpot-chance', '0', '--quiet'] });
  // Two drawn rounds before the app starts, so the history has rows to move.
  await server.control('draw-in', { seconds: 0 });
  await server.control('draw-in', { seconds: 0 });
  sntp = await startSntp({ skewMs: -SKEW_MS });
  app = await startApp();
  main = await app.main();
});

after(async () => {
  await app?.stop();
  await sntp?.close();
  await server?.stop();
});

test('signed in through the form, both monitors show a display full screen', async () => {
  const t = Date.now();
  await signInThroughForm(main);
  // The displays take the pending game's draw time once, so it is set before they start.
  pending = await server.control('draw-in', { seconds: 40 });
  drawAt = Date.parse(pending.endedAt);
  await startDisplay(main, 1);
  await startDisplay(main, 2);
  shows = await displaysByMonitor(app, 2);
  console.log(`signed in and two displays started in ${Date.now() - t} ms`);
  const geo = {};
  for (const [k, p] of Object.entries(shows)) {
    geo[k] = await waitFor(
      async () => {
        const g = await p.evaluate(() => ({
          x: window.screenX,
          y: window.screenY,
          w: window.innerWidth,
          h: window.innerHeight,
        }));
        return g.w > 1000 ? g : null;
      },
      { what: `${k} display full screen` },
    );
  }
  assert.deepEqual(geo, { left: { x: 0, y: 0, w: 1920, h: 1080 }, right: { x: 1920, y: 0, w: 1280, h: 1024 } });
  for (const [k, p] of Object.entries(shows)) logs[k] = await watchDisplay(p);
});

test('a round on both monitors: countdown to the server draw time, balls, history, follow-up, jackpot overlay', async () => {
  const token = await server.login();
  // On a busy machine the displays may come up after the draw set before they started; they
  // then follow the next round, which the same checks take instead.
  await waitFor(
    async () => {
      pending = await server.get('/games/get_game_pending', token);
      drawAt = Date.parse(pending.endedAt);
      if (drawAt - Date.now() < 6000) return false;
      for (const p of Object.values(shows)) {
        const shown = await countdownOf(p);
        const [m, s] = shown.split(':').map(Number);
        const due = (drawAt + SKEW_MS - Date.now()) / 1000;
        if (Math.abs(m * 60 + s - due) > 1.5)
          throw new Error(`a display shows ${shown} with ${due.toFixed(1)} s to go`);
      }
      return true;
    },
    {
      timeoutMs: 100000,
      intervalMs: 1000,
      what: 'both displays counting down to the pending game, on the time server clock',
    },
  );
  const before = await server.get('/games', token);
  await server.control('force-jackpot');
  const t0 = Date.now();
  screenshotDesktop('round-countdown');

  for (const k of ['left', 'right']) {
    const zero = await nextEvent(logs[k], 'countdown', (v) => v === '00:00', {
      since: t0,
      timeoutMs: drawAt - Date.now() + 10000,
    });
    // Within the last second before the draw on the time server's clock, which is 2.5 s
    // after it on ours; an uncorrected countdown would reach it 2.5 s earlier.
    const late = zero.at - drawAt;
    assert.ok(late >= SKEW_MS - 1300 && late <= SKEW_MS + 600, `${k}: "00:00" ${late} ms after the draw time`);
  }

  const drawn = await waitFor(
    async () => {
      const g = await server.get('/games', token);
      return g[0]?.id === pending.id ? g : null;
    },
    { timeoutMs: 5000, what: 'the draw on the server' },
  );
  // The displays run SKEW_MS behind this machine's clock from here on.
  const seen = drawAt + SKEW_MS;
  // The next round is due 45 s after this draw, so the follow-up refresh has a known target.
  const next = await server.control('draw-in', { seconds: 45 });
  const nextAt = Date.parse(next.endedAt);

  for (const k of ['left', 'right']) {
    const balls = await nextEvent(logs[k], 'balls', (v) => v === drawn[0].balls.join(','), {
      since: seen,
      timeoutMs: 8000,
    });
    const after = balls.at - seen;
    assert.ok(after >= 1500 && after <= 4500, `${k}: balls arrived ${after} ms after the draw`);
    const row = await nextEvent(logs[k], 'firstRow', (v) => v === String(before[0].round), {
      since: seen,
      timeoutMs: 8000,
    });
    assert.ok(row.at - seen < 8000);
    const round = await nextEvent(logs[k], 'round', (v) => v === String(drawn[0].round), {
      since: seen,
      timeoutMs: 8000,
    });
    assert.ok(round.at - seen < 5000);
  }
  // The balls animate one after the other, from when the drawn game arrived: one animation per
  // ball, each a second after the one before. Read from the animations' own times, so a late look
  // (a busy machine) sees the same.
  for (const [k, p] of Object.entries(shows)) {
    const state = await p.evaluate(async (seen) => {
      const balls = document.getAnimations().filter((a) => a.effect?.target?.classList.contains('ball'));
      // A new animation has no start time until the frame that starts it.
      await Promise.all(balls.map((a) => a.ready));
      return {
        numbers: [...document.querySelectorAll('[data-testid="ball-area"] .ball')].map((b) => Number(b.textContent)),
        runs: balls.map((a) => ({
          startedAfterDraw: Math.round(performance.timeOrigin + a.startTime - seen),
          delay: a.effect.getTiming().delay,
        })),
      };
    }, seen);
    assert.deepEqual(state.numbers, drawn[0].balls, `${k}: the strip shows the drawn balls in draw order`);
    assert.deepEqual(
      state.runs.map((r) => r.delay),
      drawn[0].balls.map((_, i) => i * 1000),
      `${k}: one animation per ball, a second apart`,
    );
    for (const r of state.runs)
      assert.ok(
        r.startedAfterDraw >= 1000 && r.startedAfterDraw <= 5000,
        `${k}: balls animated from ${r.startedAfterDraw} ms after the draw`,
      );
    // Where frames are drawn on the CPU the host holds the page's tweens to 30 frames a second;
    // on the hardware path it leaves them free. The last ball's tween, replayed paused on a copy
    // of the ball: held to 30, it stands still within one frame (1/30 s) and has moved by the
    // next; free, it moves between any two moments.
    const held = await p.evaluate(() => {
      const a = document
        .getAnimations()
        .filter((x) => x.effect?.target?.classList.contains('ball'))
        .sort((x, y) => y.effect.getTiming().delay - x.effect.getTiming().delay)[0];
      const copy = a.effect.target.cloneNode(true);
      a.effect.target.parentElement.append(copy);
      const timing = a.effect.getTiming();
      const replay = copy.animate(a.effect.getKeyframes(), timing);
      replay.pause();
      const at = (ms) => {
        replay.currentTime = timing.delay + ms;
        return getComputedStyle(copy).transform;
      };
      const shown = [at(101), at(130), at(135)];
      replay.cancel();
      copy.remove();
      return { shown, easing: timing.easing };
    });
    if (DRAWING === 'software') {
      // The engine writes `steps(30, end)` back as `steps(30)`.
      assert.match(held.easing, /^steps\(30(, end)?\)$/, `${k}: the balls' tweens keep to 30 frames a second`);
      assert.equal(held.shown[0], held.shown[1], `${k}: a ball holds still within a frame`);
    } else {
      assert.doesNotMatch(held.easing, /steps/, `${k}: the balls' tweens are free on the hardware path`);
      assert.notEqual(held.shown[0], held.shown[1], `${k}: a ball moves within 1/30 s`);
    }
    assert.notEqual(held.shown[1], held.shown[2], `${k}: and moves at the next`);
  }
  screenshotDesktop('round-balls');

  const shown = {};
  for (const k of ['left', 'right']) {
    // Follow-up refresh ≈ 21 s after the draw: the next countdown starts and the winner shows.
    const restart = await nextEvent(logs[k], 'countdown', (v) => v !== '00:00', {
      since: seen + 1000,
      timeoutMs: 30000,
    });
    const after = restart.at - seen;
    // 18 s after the post-draw sequence, plus the first tick; room for a busy machine.
    console.log(`${k}: next countdown ${after} ms after the draw on the time server's clock`);
    assert.ok(after >= 19000 && after <= 30000, `${k}: next countdown ${after} ms after the draw`);
    const [m, s] = restart.value.split(':').map(Number);
    const left = (nextAt + SKEW_MS - restart.at) / 1000;
    assert.ok(Math.abs(m * 60 + s - left) <= 1.5, `${k}: shows ${restart.value} with ${left.toFixed(1)} s to go`);
    const on = await nextEvent(logs[k], 'overlay', (v) => v === true, { since: seen, timeoutMs: 30000 });
    shown[k] = on.at;
    const onAfter = on.at - seen;
    console.log(`${k}: overlay ${onAfter} ms after the draw on the time server's clock`);
    assert.ok(onAfter >= 19000 && onAfter <= 30000, `${k}: overlay ${onAfter} ms after the draw`);
  }
  await sleep(300);
  screenshotDesktop('round-jackpot');
  const award = await server.get(
    `/api/jackpot/${pending.id}/${(await server.get('/club/find-club-by-cashier', token)).id}`,
    token,
  );
  assert.ok(award.ticketId, 'the server recorded a winning ticket');
  for (const [k, p] of Object.entries(shows)) {
    const amount = await p.evaluate(() => document.querySelector('[data-testid="jackpot-amount"]')?.textContent);
    assert.equal(amount.replace(/\D/g, ''), String(Math.round(award.amount)), `${k}: overlay amount`);
  }
  for (const k of ['left', 'right']) {
    const off = await nextEvent(logs[k], 'overlay', (v) => v === false, { since: shown[k], timeoutMs: 20000 });
    const up = off.at - shown[k];
    assert.ok(up >= 14000 && up <= 16500, `${k}: overlay up for ${up} ms`);
  }
  // And the new countdown goes on.
  const a = await countdownOf(shows.right);
  await sleep(2100);
  const b = await countdownOf(shows.right);
  assert.notEqual(a, b, 'the next countdown runs');
});
