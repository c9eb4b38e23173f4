// Console and display helpers for following keno rounds in the running app: signing in
// through the login form, starting a display on a panel, and watching a display's countdown.
import { waitFor, sleep } from './net.mjs';
import { CASHIER } from './server.mjs';
import { USER_FIELD, PASSWORD_FIELD } from './console.mjs';
import { DISPLAY_URL, MONITORS } from './display.mjs';

export const GAME = 'VUZA4ZUV';

/** Types the cashier's credentials into the login form and presses "Iniciar Sesión". */
export async function signInThroughForm(main, { username = CASHIER.username, password = CASHIER.password } = {}) {
  await main.waitForSelector(USER_FIELD, { timeout: 15000 });
  const user = await main.$(USER_FIELD);
  await user.click({ clickCount: 3 });
  await user.type(username);
  const pass = await main.$(PASSWORD_FIELD);
  await pass.click({ clickCount: 3 });
  await pass.type(password);
  await clickText(main, 'button', 'Iniciar Sesión');
  await waitFor(() => panelHeader(main), { timeoutMs: 15000, what: 'screen manager after sign-in' });
}

export async function clickText(page, selector, text) {
  const ok = await page.evaluate(
    (s, t) => {
      const el = [...document.querySelectorAll(s)].find((e) => e.textContent?.trim() === t);
      if (!el) return false;
      el.click();
      return true;
    },
    selector,
    text,
  );
  if (!ok) throw new Error(`nothing "${text}" in ${selector}`);
}

/** Text of the visible panel's header, or null when no panel is shown (signed out). */
export async function panelHeader(page) {
  return page.evaluate(() => {
    const s = [...document.querySelectorAll('section[data-monitor]')].find((e) => e.style.display !== 'none');
    return s?.querySelector('header')?.textContent ?? null;
  });
}

export async function isSignedOut(main) {
  return main.evaluate((sel) => !!document.querySelector(sel), USER_FIELD);
}

/** Pages the carousel until panel `n` is the visible one. */
export async function showPanel(main, n) {
  for (let i = 0; i < 6; i++) {
    const h = await panelHeader(main);
    if (h?.startsWith(`pantalla ${n}`)) return;
    await main.click('button[title="next"]');
    await sleep(150);
  }
  throw new Error(`panel ${n} never shown`);
}

/** Chooses the game on the visible panel and presses its start button; waits for "(proyectando)". */
export async function startDisplay(main, n) {
  await showPanel(main, n);
  const trigger = await visiblePanelHandle(main, 'button[aria-label="Juego"]');
  await trigger.click();
  const option = await waitFor(
    async () => {
      const items = await main.$$('[role="option"]');
      for (const it of items) if ((await it.evaluate((e) => e.textContent?.trim())) === GAME) return it;
      return null;
    },
    { what: 'game option in the select' },
  );
  await option.click();
  await waitFor(async () => (await visiblePanelHandle(main, 'img[alt="preview game"]').catch(() => null)) !== null, {
    what: 'preview after choosing',
  });
  const start = await visiblePanelHandle(main, 'button[title="reset"]');
  await start.click();
  await waitFor(async () => (await panelHeader(main))?.endsWith('(proyectando)'), {
    timeoutMs: 15000,
    what: `panel ${n} projecting`,
  });
}

async function visiblePanelHandle(main, selector) {
  const h = await main.evaluateHandle((s) => {
    const p = [...document.querySelectorAll('section[data-monitor]')].find((e) => e.style.display !== 'none');
    return p?.querySelector(s) ?? null;
  }, selector);
  const el = h.asElement();
  if (!el) throw new Error(`no ${selector} in the visible panel`);
  return el;
}

/** The open display pages, keyed by monitor: 'left' (the first) and 'right' (the second). */
export async function displaysByMonitor(app, count = 2) {
  return waitFor(
    async () => {
      const pages = await app.pages(DISPLAY_URL);
      if (pages.length !== count) return null;
      const out = {};
      // Told apart by their size (the two monitors differ), not by window.screenX: the engine
      // can keep the desktop's origin as the place of a window that was shown again on its
      // monitor after it had started parked (see the notes of the monitor switch test).
      for (const p of pages) {
        const width = await p.evaluate(() => window.innerWidth).catch(() => null);
        if (width === null) return null;
        if (width === MONITORS[0].width) out.left = p;
        else if (width === MONITORS[1].width) out.right = p;
      }
      return Object.keys(out).length === count ? out : null;
    },
    { timeoutMs: 20000, what: `${count} display pages` },
  );
}

/**
 * Records every change of the display's countdown, balls, history, round and overlay in the
 * page, stamped with the page's clock (this machine's clock). `log()` reads the entries,
 * { at, what, value }, so far.
 */
export async function watchDisplay(page) {
  await page.evaluate(() => {
    if (window.__vexalWatch) return;
    const log = (window.__vexalWatch = []);
    const read = () => ({
      countdown: document.querySelector('[data-testid="countdown"]')?.textContent ?? '',
      balls: [...document.querySelectorAll('[data-testid="ball-area"] .ball')].map((b) => b.textContent).join(','),
      firstRow: document.querySelector('[data-testid="history-row"] td')?.textContent ?? '',
      round: document.querySelector('[data-testid="round"]')?.textContent ?? '',
      overlay: !document.querySelector('[data-testid="jackpot-overlay"]')?.classList.contains('hidden'),
    });
    let last = read();
    for (const [what, value] of Object.entries(last)) log.push({ at: Date.now(), what, value });
    new MutationObserver(() => {
      const now = read();
      for (const [what, value] of Object.entries(now))
        if (last[what] !== value) log.push({ at: Date.now(), what, value });
      last = now;
    }).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: ['class'],
    });
  });
  return { log: () => page.evaluate(() => window.__vexalWatch) };
}

/** First entry of `what` at or after `since` matching `pred`, waiting up to `timeoutMs`. */
export async function nextEvent(watch, what, pred, { since = 0, timeoutMs = 30000 } = {}) {
  return waitFor(async () => (await watch.log()).find((e) => e.what === what && e.at >= since && pred(e.value)), {
    timeoutMs,
    intervalMs: 200,
    what: `${what} event`,
  });
}

export async function countdownOf(page) {
  return page.evaluate(() => document.querySelector('[data-testid="countdown"]')?.textContent ?? '');
}
