// When the countdowns change their seconds: two displays (one per monitor) against a time
// server with a skew, every change of each page's three round-clock texts (countdown box,
// history timer, progress bar) stamped in the page as it happens. Each change is set against
// the second boundary of the reference clock (local time minus the host's offset) it is for.
// Figures: the lag behind the boundary, and the spread between the two monitors and between
// the clocks of one page, at rest and while the displays animate a draw. So that the
// countdowns run through a draw, both pages go offline and online again just after it: the
// pending game, by then more than a minute old, is fetched again and the next round counted.
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { openDisplay } from '../../testkit/display.mjs';
import { median } from '../lib/stats.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';

/** The time server runs this far behind the machine (the game server's clock). */
export const SECONDS_SKEW_MS = -2500;

/** In the page: a log of every change of the three clock texts, with the page's clock. */
function watchClocks(page) {
  return page.evaluate(() => {
    const log = (window.__clockLog = []);
    const targets = {
      countdown: document.querySelector('[data-testid="countdown"]'),
      history: document.querySelector('[data-testid="history-timer"]'),
      progress: document.querySelector('[data-testid="progress"]'),
    };
    for (const [name, el] of Object.entries(targets)) {
      // The bar: the scale it moves to (data-target), set as the second changes.
      const read = () =>
        name === 'progress' ? (/scaleX\(([^)]*)\)/.exec(el.dataset.target ?? '')?.[1] ?? '') : el.textContent;
      let last = read();
      new MutationObserver(() => {
        const now = read();
        const animating = document
          .getAnimations()
          .some((a) => a.playState === 'running' && !(a instanceof CSSTransition));
        if (now !== last) log.push({ clock: name, t: Date.now(), text: now, animating });
        last = now;
      }).observe(el, {
        childList: true,
        characterData: true,
        subtree: true,
        attributes: true,
        attributeFilter: ['style', 'data-target'],
      });
    }
  });
}

/** The boundary a reading of n seconds left is for: it appears as the time left crosses n + 1 s. */
function boundaryOf(change, n, offset, endedAts) {
  if (!Number.isFinite(n)) return null;
  let best = null;
  for (const e of endedAts) {
    const b = e + offset - (n + 1) * 1000;
    if (best === null || Math.abs(change.t - b) < Math.abs(change.t - best)) best = b;
  }
  return best !== null && Math.abs(change.t - best) < 1000 ? best : null;
}

const worst = (xs) => (xs.length ? Math.max(...xs) : NaN);

const secondsOf = (text) => {
  const m = /^(\d+):(\d\d)$/.exec(text);
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
};
// A clock's reading as seconds left: its text, or the progress bar's scale (a full bar is
// the round length the page knows), whose edge sits on whole pixels: to the nearest second.
const readingOf = (c) =>
  c.clock === 'progress' ? Math.round((1 - parseFloat(c.text)) * ROUND_SECONDS) : secondsOf(c.text);

/**
 * The figures of the pages' clock logs (one per monitor): each tick set against the boundary it
 * is for (`offset` is the host's, `endedAts` the draw times counted to), at rest and animating.
 */
function tickFigures(logs, offset, endedAts) {
  const part = { rest: { lag: [], monitors: [], page: [] }, animating: { lag: [], monitors: [], page: [] } };
  const byBoundary = new Map();
  logs.forEach((entries, monitor) => {
    const shown = {};
    for (const c of entries) {
      // Only ticks (one second less than before) fall on boundaries; a new game is shown at once.
      const was = shown[c.clock];
      shown[c.clock] = readingOf(c);
      if (!(Math.abs(was - 1 - shown[c.clock]) < 0.01)) continue;
      const b = boundaryOf(c, Math.round(shown[c.clock]), offset, endedAts);
      if (b === null) continue;
      if (c.clock === 'countdown') (c.animating ? part.animating : part.rest).lag.push(c.t - b);
      const key = String(Math.round(b));
      if (!byBoundary.has(key)) byBoundary.set(key, { times: [[], []], animating: false });
      const entry = byBoundary.get(key);
      entry.times[monitor].push({ clock: c.clock, t: c.t });
      entry.animating ||= c.animating;
    }
  });
  for (const { times, animating } of byBoundary.values()) {
    const where = animating ? part.animating : part.rest;
    const countdowns = times.map((ts) => ts.find((x) => x.clock === 'countdown')?.t);
    if (countdowns.every((t) => t !== undefined)) where.monitors.push(Math.abs(countdowns[0] - countdowns[1]));
    for (const ts of times)
      if (ts.length >= 2) where.page.push(Math.max(...ts.map((x) => x.t)) - Math.min(...ts.map((x) => x.t)));
  }
  const figures = (p) => ({
    changes: p.lag.length,
    lagMedian: median(p.lag),
    lagWorst: worst(p.lag.map(Math.abs)),
    monitorsWorst: worst(p.monitors),
    pageWorst: worst(p.page),
  });
  return { rest: figures(part.rest), animating: figures(part.animating) };
}

/** Two displays, one per monitor, both counting down to a draw `drawIn` seconds away. */
async function openCountingDisplays(app, server, drawIn) {
  const main = await app.main();
  const token = await server.login();
  await storeToken(main, token);
  const pending = await server.control('draw-in', { seconds: drawIn });
  const pages = [];
  for (const monitor of [0, 1]) pages.push((await openDisplay(app, main, { monitor })).page);
  const counting = (p) =>
    p.evaluate(() => !['', '00:00'].includes(document.querySelector('[data-testid="countdown"]')?.textContent ?? ''));
  for (const p of pages) await waitFor(() => counting(p), { what: 'countdown running', timeoutMs: 20000 });
  return { main, token, pages, drawAt: Date.parse(pending.endedAt) };
}

/**
 * The pages' clock logs from now to 25 s after the draw at `drawAt`; just after the draw both
 * pages go offline and online again, so that they fetch the next round and count through the
 * animation. Returns the logs and the draw times they count to.
 */
async function recordThroughDraw(server, token, pages, drawAt, offset, log) {
  for (const p of pages) await watchClocks(p);
  log(`  two displays counting (offset ${offset} ms); recording until 25 s after the draw…`);
  // "00:00" shows from 1 s before the draw time on the time server's clock; the blip comes after it.
  await sleep(drawAt + offset - 1000 + 2000 - Date.now());
  for (const p of pages) {
    await p.evaluate(() => {
      window.dispatchEvent(new Event('offline'));
      setTimeout(() => window.dispatchEvent(new Event('online')), 300);
    });
  }
  await sleep(drawAt + offset + 25_000 - Date.now());
  const next = await server.get('/games/get_game_pending', token);
  const logs = [];
  for (const p of pages) logs.push(await p.evaluate(() => window.__clockLog));
  return { logs, endedAts: [drawAt, Date.parse(next.endedAt)] };
}

/**
 * One run of `bin`: both displays count for `restSeconds`, then through a draw and the
 * 25 s after it. Returns lag and spread figures, at rest and while animating.
 */
export async function measureSeconds({ bin, restSeconds = 65, log = () => {} } = {}) {
  const sntp = await startSntp({ skewMs: SECONDS_SKEW_MS });
  const server = await startGameServer({ roundSeconds: 600, extraArgs: ['--quiet', '--jackpot-chance', '0'] });
  const app = await startApp(bin ? { bin } : {});
  try {
    const { main, token, pages, drawAt } = await openCountingDisplays(app, server, restSeconds + 12);
    await sleep(2000);
    const offset = (await hostInvoke(main, 'get_time_offset')).value;
    const { logs, endedAts } = await recordThroughDraw(server, token, pages, drawAt, offset, log);
    return { offset, ...tickFigures(logs, offset, endedAts) };
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
  }
}
