// Opens the keno display in the running app without the console UI, and reads what it shows.
// A display window is asked of the host the way the screen manager asks for one, through the
// main page's host channel (see bridge.mjs); the access token it needs is put in the settings
// store first (store.mjs).
import { DISPLAY_WINDOW_PREFIX } from '../common/facts.mjs';
import { hostInvoke, hostLabel } from './bridge.mjs';
import { waitFor } from './net.mjs';

/** The keno display's page: its path in the app, and a pattern for its page targets' URLs. */
export const DISPLAY_PATH = '/keno/variant_one.html';
export const DISPLAY_URL = new RegExp(DISPLAY_PATH.replace(/[.]/g, '\\.'));

/** The virtual desktop's two monitors side by side, as scripts/desktop.sh sets them up. */
export const MONITORS = [
  { x: 0, y: 0, width: 1920, height: 1080 },
  { x: 1920, y: 0, width: 1280, height: 1024 },
];

/**
 * The monitors of a desktop started with VEXAL_DESKTOP_LAYOUT=big, in physical pixels: a 4K TV and a
 * 1080p TV that the app scales by 1.5 (`scale`, given to it as QT_SCREEN_SCALE_FACTORS).
 */
export const BIG_TVS = [
  { name: 'UHD', scale: 1, x: 0, y: 0, width: 3840, height: 2160 },
  { name: 'FHD', scale: 1.5, x: 3840, y: 0, width: 1920, height: 1080 },
];

/**
 * Every picture a page shows now: the file it took and that file's width in pixels (from the
 * <img>'s srcset, whose widths are the files' own, or its natural width), how many device pixels
 * wide it is drawn (an `object-fit: cover` picture by the side that scales it), and `share`, the
 * file's pixels per device pixel it covers (1 or more: drawn from at least as many pixels as it
 * covers).
 */
export function picturesShown(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('img')]
      .filter((img) => img.offsetParent !== null && img.getBoundingClientRect().width > 0)
      .map((img) => {
        const widths = new Map(
          (img.srcset || '')
            .split(',')
            .map((c) => c.trim().split(/\s+/))
            .filter(([url, w]) => url && /^\d+w$/.test(w ?? ''))
            .map(([url, w]) => [new URL(url, location.href).href, parseInt(w, 10)]),
        );
        const width = widths.get(img.currentSrc) ?? img.naturalWidth;
        const r = img.getBoundingClientRect();
        const cover = getComputedStyle(img).objectFit === 'cover';
        const drawnWidth = cover
          ? Math.max(r.width / img.naturalWidth, r.height / img.naturalHeight) * img.naturalWidth
          : r.width;
        const covers = drawnWidth * devicePixelRatio;
        return {
          file: decodeURIComponent(img.currentSrc.split('/').pop()),
          width,
          covers: Math.round(covers),
          share: Math.round((width / covers) * 100) / 100,
        };
      }),
  );
}

/** The monitors of a desktop started with VEXAL_DESKTOP_TVS=n: n TVs of 1920x1080 side by side. */
export function tvWall(n) {
  return Array.from({ length: n }, (_, i) => ({ x: 1920 * i, y: 0, width: 1920, height: 1080 }));
}

let serial = 0;
/** A display window label the way the screen manager makes them (panel, game, 26-character id). */
export function displayLabel(panel = 1) {
  serial += 1;
  return `${DISPLAY_WINDOW_PREFIX}${panel}_VUZA4ZUV_01JTEST${String(serial).padStart(20, '0')}`;
}

/**
 * Opens a display window: full screen on monitor `monitor` of `monitors` (the desktop's
 * layout, MONITORS unless told; the first monitor by default), or, with `fullscreen: false` and
 * a geometry, a plain window. Resolves with its label and puppeteer page once the page has
 * built its board.
 */
export async function openDisplay(
  app,
  main,
  { monitor = 0, monitors = MONITORS, label = displayLabel(monitor + 1), fullscreen = true, ...geometry } = {},
) {
  if (!monitors[monitor]) throw new Error(`no monitor ${monitor} in a desktop of ${monitors.length}`);
  const before = new Set((await app.pages(DISPLAY_URL)).map((p) => p.target()._targetId));
  const options = {
    label,
    url: DISPLAY_PATH,
    ...monitors[monitor],
    ...geometry,
    decorations: false,
    fullscreen,
    focus: true,
  };
  const r = await hostInvoke(main, 'plugin:webview|create_webview_window', { options });
  if (!r.ok) throw new Error(`create window: ${JSON.stringify(r.value)}`);
  const page = await waitFor(
    async () => (await app.pages(DISPLAY_URL)).find((p) => !before.has(p.target()._targetId)),
    { what: `display window ${label}`, timeoutMs: 15000 },
  );
  await waitFor(() => page.evaluate(() => document.querySelectorAll('[data-number]').length === 80), {
    what: 'display built',
  });
  return { label, page };
}

/** Closes a display window from its own page (the test's channel replaces the page's). */
export async function closeDisplay(page) {
  const label = await hostLabel(page);
  // The page goes away with its window, so its own call may never see the answer.
  await hostInvoke(page, 'plugin:window|close', { label }).catch(() => undefined);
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
      // The progress fill in per cent of the bar: the horizontal scale it is moving to (or
      // shows), to 0.1 %.
      progress: (() => {
        const el = document.querySelector('[data-testid="progress"]');
        const m = /scaleX\(([^)]*)\)/.exec(el?.dataset.target ?? el?.style.transform ?? '');
        return m ? `${Math.round(Number(m[1]) * 1000) / 10}%` : '';
      })(),
      round: text('[data-testid="round"]'),
      strip: [...document.querySelectorAll('.ball')].map((b) => Number(b.textContent)),
      stripVisible: [...document.querySelectorAll('.ball')].filter(visible).map((b) => Number(b.textContent)),
      lit: [...document.querySelectorAll('[data-number]')].filter(lit).map((c) => Number(c.dataset.number)),
      showcaseVisible: [...document.querySelectorAll('.showcase-ball')]
        .filter((b) => Number(getComputedStyle(b).opacity) > 0.05)
        .map((b) => Number(b.textContent)),
      history: [...document.querySelectorAll('[data-testid="history-row"]')].map((r) =>
        [...r.children].map((c) => c.textContent),
      ),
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
