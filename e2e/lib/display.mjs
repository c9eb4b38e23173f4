// Opens the keno display in the running app without the console UI, and reads what it shows.
// The sign-in goes straight to the game server; the token is written into the app's settings
// store through the main page's host channel (which leaves the console UI disconnected).
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { hostInvoke } from './bridge.mjs';
import { ARTIFACTS } from './paths.mjs';
import { waitFor } from './net.mjs';

export const DISPLAY_PATH = '/keno/variant_one.html';
export const DISPLAY_RE = /\/keno\/variant_one\.html/;

/** Stores `token` as the access token the display's requests carry. */
export async function storeToken(main, token) {
  const load = await hostInvoke(main, 'plugin:store|load', { path: 'settings.bin', autoSave: true });
  if (!load.ok) throw new Error(`store load: ${JSON.stringify(load.value)}`);
  const set = await hostInvoke(main, 'plugin:store|set', { rid: load.value, key: 'access_token', value: token });
  if (!set.ok) throw new Error(`store set: ${JSON.stringify(set.value)}`);
  await hostInvoke(main, 'plugin:store|save', { rid: load.value });
}

let serial = 0;
/** A display window label the way the screen manager makes them (panel, game, 26-character id). */
export function displayLabel(panel = 1) {
  serial += 1;
  return `screen_${panel}_VUZA4ZUV_01JTEST${String(serial).padStart(20, '0')}`;
}

/**
 * Opens a display window; full screen on the first monitor by default, or a plain window of
 * the given size. Resolves with its label and puppeteer page once the page has loaded.
 */
export async function openDisplay(app, main, { label = displayLabel(), fullscreen = true, x = 0, y = 0, width = 1920, height = 1080 } = {}) {
  const before = new Set((await app.pages(DISPLAY_RE)).map((p) => p.target()._targetId));
  const options = { label, url: DISPLAY_PATH, x, y, width, height, decorations: false, fullscreen, focus: true };
  const r = await hostInvoke(main, 'plugin:webview|create_webview_window', { options });
  if (!r.ok) throw new Error(`create window: ${JSON.stringify(r.value)}`);
  const page = await waitFor(
    async () => (await app.pages(DISPLAY_RE)).find((p) => !before.has(p.target()._targetId)),
    { what: `display window ${label}`, timeoutMs: 15000 },
  );
  await waitFor(() => page.evaluate(() => document.querySelectorAll('[data-number]').length === 80), { what: 'display built' });
  return { label, page };
}

/** Closes a display window through the host. */
export async function closeDisplay(main, label) {
  await hostInvoke(main, 'plugin:window|close', { label }).catch(() => undefined);
}

/** One reading of everything data-driven on the display. */
export function readDisplay(page) {
  return page.evaluate(() => {
    const text = (s) => document.querySelector(s)?.textContent ?? '';
    const visible = (el) => Number(getComputedStyle(el).opacity) > 0.5;
    // A lit cell is on the yellow of a drawn number (rgb(247, 218, 80)) or well on its way.
    const lit = (el) => {
      const m = getComputedStyle(el).backgroundColor.match(/\d+/g)?.map(Number) ?? [];
      return m.length >= 3 && m[0] > 200 && m[1] > 190 && m[2] < 120;
    };
    return {
      // The page's clock at the reading (the DevTools round trip can be slow on a busy machine).
      t: Date.now(),
      countdown: text('[data-testid="countdown"]'),
      historyTimer: text('[data-testid="history-timer"]'),
      progress: document.querySelector('[data-testid="progress"]')?.style.width ?? '',
      round: text('[data-testid="round"]'),
      strip: [...document.querySelectorAll('.ball')].map((b) => Number(b.textContent)),
      stripVisible: [...document.querySelectorAll('.ball')].filter(visible).map((b) => Number(b.textContent)),
      lit: [...document.querySelectorAll('[data-number]')].filter(lit).map((c) => Number(c.dataset.number)),
      showcaseVisible: [...document.querySelectorAll('.showcase-ball')].filter((b) => Number(getComputedStyle(b).opacity) > 0.05).map((b) => Number(b.textContent)),
      history: [...document.querySelectorAll('[data-testid="history-row"]')].map((r) => [...r.children].map((c) => c.textContent)),
      amount: [...document.querySelectorAll('[data-testid="amount"] > span')].map((s) => s.textContent).join(''),
      overlay: !document.querySelector('[data-testid="jackpot-overlay"]')?.classList.contains('hidden'),
      animations: document.getAnimations().length,
      visibility: document.visibilityState,
      width: window.innerWidth,
      height: window.innerHeight,
    };
  });
}

/** Seconds shown by a countdown text "MM:SS". */
export const secondsOf = (t) => {
  const m = /^(\d+):(\d\d)$/.exec(t);
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
};

/** Screenshot of one window's page into e2e/artifacts/<name>.png. */
export async function shootPage(page, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, `${name}.png`);
  await page.screenshot({ path });
  return path;
}

/**
 * Starts a log, inside the page, of every change of the countdown text, the round shown, the
 * number of strip balls and the jackpot overlay's visibility,
 * stamped with the page's clock when it happened (so a busy machine does not blur it).
 */
export function watchDisplay(page) {
  return page.evaluate(() => {
    if (window.__displayLog) return;
    const log = (window.__displayLog = []);
    const countdown = document.querySelector('[data-testid="countdown"]');
    const round = document.querySelector('[data-testid="round"]');
    const area = document.querySelector('[data-testid="ball-area"]');
    const overlay = document.querySelector('[data-testid="jackpot-overlay"]');
    const note = () => {
      const entry = {
        t: Date.now(),
        countdown: countdown.textContent,
        round: round.textContent,
        balls: area.children.length,
        overlay: !overlay.classList.contains('hidden'),
      };
      const prev = log.at(-1);
      // Whether this entry is a tick of the countdown (its time is the tick's).
      entry.countdownChanged = !prev || prev.countdown !== entry.countdown;
      if (!prev || ['countdown', 'round', 'balls', 'overlay'].some((k) => prev[k] !== entry[k])) log.push(entry);
    };
    note();
    const obs = new MutationObserver(note);
    for (const el of [countdown, round, area]) obs.observe(el, { childList: true, characterData: true, subtree: true });
    obs.observe(overlay, { attributes: true, attributeFilter: ['class'] });
  });
}

/** The changes logged by watchDisplay since `sinceMs` (page clock). */
export function displayLog(page, sinceMs = 0) {
  return page.evaluate((since) => window.__displayLog.filter((e) => e.t >= since), sinceMs);
}
