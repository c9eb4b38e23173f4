// Helpers for driving the operator console (the main window's page) in the running app:
// signing in, the screen manager's panels, locating windows on the desktop and reading pixels.
import { execFileSync } from 'node:child_process';
import { waitFor } from './net.mjs';

export const INVALID_CREDENTIALS = 'Credenciales Invalidas.';
export const USER_FIELD = 'input[placeholder="Digite aqui su usuario"]';
export const PASSWORD_FIELD = 'input[placeholder="Digite aqui su contraseña"]';

/** Labels (aria-label) of the title bar's buttons, left to right. */
export function titleBarButtons(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('header[data-drag-region] button')].map((b) => b.getAttribute('aria-label')),
  );
}

/** Waits for the login form, then fills both fields and presses "Iniciar Sesión". */
export async function signIn(page, { username, password }) {
  await page.waitForSelector(USER_FIELD, { timeout: 15000 });
  await fill(page, USER_FIELD, username);
  await fill(page, PASSWORD_FIELD, password);
  await page.evaluate(() => {
    const b = [...document.querySelectorAll('button')].find((e) => e.textContent?.trim() === 'Iniciar Sesión');
    if (!b) throw new Error('no sign-in button');
    b.click();
  });
}

async function fill(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type(selector, text);
}

/** The carousel's counter ("n/m"), or '' when the page shows none. */
export function counter(page) {
  return page.evaluate(() => {
    const p = [...document.querySelectorAll('p')].find((e) => /^\d+\/\d+$/.test(e.textContent?.trim() ?? ''));
    return p ? p.textContent.trim() : '';
  });
}

/** Resolves once the main page shows the screen manager with `count` panels (its "n/count" counter). */
export async function waitForScreenManager(page, count = 2) {
  const re = new RegExp(`^\\d+/${count}$`);
  try {
    await waitFor(
      async () => (await page.evaluate(() => location.pathname)) === '/vexal' && re.test(await counter(page)),
      {
        timeoutMs: 15000,
        what: 'screen manager',
      },
    );
  } catch (e) {
    const where = await page.evaluate(() => `${location.href}: ${document.body.innerText}`).catch(() => '?');
    throw new Error(`${e.message} (${where})`);
  }
}

/** Resolves once the main page shows the login form. */
export function waitForLogin(page, timeoutMs = 15000) {
  return waitFor(
    () => page.evaluate((sel) => location.pathname === '/login' && !!document.querySelector(sel), USER_FIELD),
    {
      timeoutMs,
      what: 'login page',
    },
  );
}

/** X11 window ids whose name is `name` (xdotool), oldest first. */
export function xWindows(name) {
  try {
    return execFileSync('xdotool', ['search', '--name', `^${name}$`], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

/** The ICCCM state of an X11 window: "Normal", "Iconic", "Withdrawn" or "" when unknown. */
export function wmState(id) {
  try {
    const out = execFileSync('xprop', ['-id', id, 'WM_STATE'], { encoding: 'utf8' });
    return /window state: (\w+)/.exec(out)?.[1] ?? '';
  } catch {
    return '';
  }
}

/** Absolute desktop geometry of an X11 window as xdotool reports it. */
export function xGeometry(id) {
  const out = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' });
  const v = Object.fromEntries(
    out
      .trim()
      .split('\n')
      .map((l) => l.split('=')),
  );
  return { x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT };
}

/** The colour depth of an X11 window's visual: 32 for a window with an alpha channel, 24 without. */
export function xDepth(id) {
  const out = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  return Number(/Depth:\s*(\d+)/.exec(out)?.[1]);
}

/** The RGBA bytes of a rectangle {x, y, w, h} of a PNG file, row by row (ImageMagick). */
export function region(file, { x, y, w, h }) {
  return execFileSync('convert', [file, '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-depth', '8', 'rgba:-']);
}

/** The [r, g, b, a] bytes of one pixel of a PNG file. */
export function pixel(file, x, y) {
  return [...region(file, { x, y, w: 1, h: 1 }).subarray(0, 4)];
}

/** "#RRGGBB" of an [r, g, b, …] pixel. */
export function hex([r, g, b]) {
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

/** Selector of the carousel's visible panel. */
export const VISIBLE_PANEL = 'section[data-monitor]:not([style*="display: none"])';

/** The visible panel's header text, e.g. "PANTALLA 2 (PROYECTANDO)" as shown. */
export function panelHeader(page) {
  return page.evaluate((sel) => document.querySelector(`${sel} > header`)?.innerText.trim() ?? '', VISIBLE_PANEL);
}

/** Presses the visible panel's button with `title` ("reset" start, "play" reload, "delete" stop). */
export function pressPanelButton(page, title) {
  return page.evaluate(
    (sel, t) => {
      const b = document.querySelector(`${sel} button[title="${t}"]`);
      if (!b) throw new Error(`no panel button "${t}"`);
      b.click();
    },
    VISIBLE_PANEL,
    title,
  );
}

/** Chooses `name` in the visible panel's game select with real pointer clicks. */
export async function chooseGame(page, name) {
  await page.click(`${VISIBLE_PANEL} button[aria-label="Juego"]`);
  const option = await page.waitForFunction(
    (n) => [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === n),
    { timeout: 5000 },
    name,
  );
  await option.asElement().click();
  await page.waitForFunction((n) => !document.querySelector('[role="listbox"]'), { timeout: 5000 });
}

/**
 * The pages of `browser` whose URL matches `re`, skipping targets that are already going
 * away (attaching to a closed window's target fails).
 */
export async function livePages(browser, re) {
  const out = [];
  for (const t of browser.targets()) {
    if (t.type() !== 'page' || !re.test(t.url())) continue;
    const page = await t.page().catch(() => null);
    if (page && !page.isClosed()) out.push(page);
  }
  return out;
}

/** The darkest and lightest grey levels (0–1) inside a rectangle of a PNG file (ImageMagick). */
export function greyRange(file, { x, y, w, h }) {
  const out = execFileSync(
    'convert',
    [
      file,
      '-crop',
      `${w}x${h}+${x}+${y}`,
      '+repage',
      '-colorspace',
      'Gray',
      '-format',
      '%[fx:minima] %[fx:maxima]',
      'info:',
    ],
    {
      encoding: 'utf8',
    },
  );
  const [min, max] = out.trim().split(/\s+/).map(Number);
  return { min, max };
}

/** Collects a page's uncaught errors and console errors from now on. */
export function watchErrors(page, errors = []) {
  page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && errors.push(`console.error: ${m.text()}`));
  return errors;
}

/** The visible X11 windows that cover exactly the rectangle {x, y, w, h}. */
export function xWindowsCovering({ x, y, w, h }) {
  let ids = [];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.*'], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
  return ids.filter((id) => {
    try {
      const g = xGeometry(id);
      return g.x === x && g.y === y && g.width === w && g.height === h;
    } catch {
      return false;
    }
  });
}

/** The _NET_WM_STATE atoms of an X11 window, e.g. ["_NET_WM_STATE_FULLSCREEN"]. */
export function netWmState(id) {
  const out = execFileSync('xprop', ['-id', id, '_NET_WM_STATE'], { encoding: 'utf8' });
  return (out.split('=')[1] ?? '')
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean);
}
