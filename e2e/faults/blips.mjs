// Network blips around a draw, as the display's page sees them (its own `offline` then
// `online` events, which make the query cache refetch): one right after a draw, one in the
// seconds after "00:00" once the pending game has gone stale. After each, nothing that was
// already on screen animates again and the countdown keeps moving to the server's next draw.
import assert from 'node:assert/strict';
import { sleep, waitFor } from '../../testkit/net.mjs';
import { displayState, visibleProblems } from '../../testkit/display-health.mjs';
import { secondsOf } from '../../testkit/display.mjs';
import { SNTP_SKEW_MS } from './rig.mjs';

/**
 * Starts recording, in the page, every animation started through the Web Animations API,
 * but for the progress bar's (it empties as a new round starts).
 */
export function recordAnimations(page) {
  return page.evaluate(() => {
    if (window.__animations) return;
    const seen = (window.__animations = []);
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (keyframes, options) {
      // The progress bar empties as a new round starts; that is not a draw animating.
      if (this.dataset.testid === 'progress') return animate.call(this, keyframes, options);
      const kind = this.classList.contains('ball')
        ? 'strip'
        : this.classList.contains('showcase-ball')
          ? 'showcase'
          : this.dataset.number
            ? 'board'
            : this.className;
      seen.push({
        t: Date.now(),
        kind,
        number: Number(this.dataset.number ?? this.textContent),
        delay: options?.delay ?? 0,
      });
      return animate.call(this, keyframes, options);
    };
  });
}

/** Animations started at or after `since` (page clock). */
export function animationsSince(page, since) {
  return page.evaluate((t) => window.__animations.filter((a) => a.t >= t), since);
}

/** The page goes offline and, `ms` later, online again. */
export function blip(page, ms = 500) {
  return page.evaluate((ms) => {
    window.dispatchEvent(new Event('offline'));
    setTimeout(() => window.dispatchEvent(new Event('online')), ms);
  }, ms);
}

/** Waits until the server draws the game pending now; returns that game, drawn. */
export async function nextServerDraw(rig, timeoutMs = 60000) {
  const pending = await rig.server.get('/games/get_game_pending', rig.token);
  return waitFor(
    async () => {
      const [latest] = await rig.server.get('/games?limit=1', rig.token);
      return latest?.id === pending.id ? latest : null;
    },
    { timeoutMs, intervalMs: 200, what: `the server's draw of round ${pending.round}` },
  );
}

/** Seconds left to `game`'s draw on the time server's clock, as the display corrects it. */
const secondsLeft = (game) => (Date.parse(game.endedAt) - (Date.now() + SNTP_SKEW_MS)) / 1000;

/**
 * The display counts to the server's pending game: its countdown within 2 s of the time
 * left to that game's draw, and moving. Returns what it showed.
 */
export async function countsToServer(rig, page, timeoutMs = 40000) {
  let last = '';
  await waitFor(
    async () => {
      const pending = await rig.server.get('/games/get_game_pending', rig.token);
      const asked = secondsLeft(pending);
      const shown = (await displayState(page)).countdown;
      const answered = secondsLeft(pending);
      last = `${shown} with ${answered.toFixed(1)} s to go`;
      const s = secondsOf(shown);
      return answered > 2 && s >= answered - 2 && s <= asked + 1;
    },
    { timeoutMs, intervalMs: 500, what: "the countdown on the server's pending game" },
  ).catch((e) => {
    throw new Error(`${e.message} (last: ${last})`);
  });
  const before = (await displayState(page)).countdown;
  await waitFor(async () => (await displayState(page)).countdown !== before, {
    timeoutMs: 4000,
    what: `the countdown moving on from ${before}`,
  });
  return last;
}

/** Groups animations into runs: those started within 100 ms of each other. */
function runsOf(animations) {
  const runs = [];
  for (const a of [...animations].sort((x, y) => x.t - y.t)) {
    const run = runs.at(-1);
    if (run && a.t - run.t <= 100) run.items.push(a);
    else runs.push({ t: a.t, items: [a] });
  }
  return runs;
}

export const BLIP_SCENARIOS = [
  {
    name: 'network blip right after a draw',
    expected: 'the draw on screen goes on, nothing animates again; the countdown moves on to the next draw',
    fast: true,
    async run(rig) {
      const pages = Object.entries(rig.shows);
      for (const [, p] of pages) await recordAnimations(p);
      const drawn = await nextServerDraw(rig);
      // Mid-draw on both displays: the drawn round on screen, balls still rolling in.
      for (const [k, p] of pages) {
        await waitFor(async () => (await displayState(p)).round === String(drawn.round), {
          timeoutMs: 20000,
          what: `${k} display on round ${drawn.round}`,
        });
      }
      await sleep(3000);
      const t = Date.now();
      for (const [, p] of pages) await blip(p);
      await sleep(8000);
      const out = [];
      for (const [k, p] of pages) {
        const again = await animationsSince(p, t);
        assert.deepEqual(
          again.map((a) => `${a.kind} ${a.number}`),
          [],
          `${k} display animated again after the blip`,
        );
        const s = await displayState(p);
        assert.deepEqual(visibleProblems(s), [], `${k} display`);
        assert.equal(s.round, String(drawn.round), `${k} display keeps round ${drawn.round}`);
        assert.deepEqual(s.balls, drawn.balls, `${k} display keeps the drawn balls`);
      }
      for (const [k, p] of pages) out.push(`${k}: no animation after the blip, then ${await countsToServer(rig, p)}`);
      return out.join('; ');
    },
  },
  {
    name: 'network blip 1.5 s after "00:00", pending game stale',
    expected: 'the draw is animated once, nothing else animates; the countdown moves on to the next draw',
    fast: true,
    async run(rig) {
      const pages = Object.entries(rig.shows);
      for (const [, p] of pages) await recordAnimations(p);
      await nextServerDraw(rig);
      // The next round is put far enough out that, by its draw, the pending game the displays
      // fetched after this draw is more than a minute old: the blip then fetches it again.
      const next = await rig.server.control('draw-in', { seconds: 88 });
      const zero = Date.parse(next.endedAt) - SNTP_SKEW_MS - 1000; // "00:00" shows from here on
      await sleep(zero + 1500 - Date.now());
      for (const [k, p] of pages) assert.equal((await displayState(p)).countdown, '00:00', `${k} display at "00:00"`);
      const t = Date.now();
      for (const [, p] of pages) await blip(p);
      // Past the post-draw sequence and the follow-up refresh (3 s + 18 s after "00:00").
      await sleep(zero + 25000 - Date.now());
      const out = [];
      for (const [k, p] of pages) {
        const runs = runsOf(await animationsSince(p, t));
        const strip = runs.map((r) => r.items.filter((a) => a.kind === 'strip'));
        assert.equal(runs.length, 1, `${k} display: one run after the blip, not ${runs.length}`);
        assert.equal(strip[0].length, 20, `${k} display: the 20 balls of the draw`);
        assert.equal(
          Math.max(...strip[0].map((a) => a.delay)),
          19000,
          `${k} display: the draw rolls in one ball a second`,
        );
        const s = await displayState(p);
        assert.equal(s.round, String(next.round), `${k} display on the drawn round ${next.round}`);
        out.push(`${k}: round ${next.round} animated once, then ${await countsToServer(rig, p)}`);
      }
      return out.join('; ');
    },
  },
];
