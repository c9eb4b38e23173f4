// A power cut and what comes back: killing the app with SIGKILL and starting it again on the
// same user folders, the console's record of the displays that run, and the moment the
// displays are back counting on their monitors. Used by the restore suite and the bench.
import { startApp, waitFor } from './app.mjs';
import { livePages, xWindowsCovering } from './console.mjs';
import { countdownOf } from './round.mjs';
import { DISPLAY_URL, MONITORS } from './display.mjs';
import { windowView, covers } from './monitors.mjs';

/** The record of the displays that run in a settings object, as sorted "monitor:game" texts. */
export const displayRecord = (settings) =>
  Array.isArray(settings?.displays) ? settings.displays.map((d) => `${d.monitor}:${d.game}`).sort() : [];

/**
 * SIGKILL, then (after `meanwhile`) a start on the same user folders: resolves with the new
 * app and its main page once the DevTools port answers.
 */
export async function powerCut(app, meanwhile = () => undefined, options = {}) {
  await app.kill();
  // The killed process's windows go with its X connection; let the window manager see it.
  const [m] = MONITORS;
  await waitFor(async () => xWindowsCovering({ x: m.x, y: m.y, w: m.width, h: m.height }).length === 0, {
    timeoutMs: 10_000,
    what: 'the killed displays gone from the desktop',
  });
  await meanwhile();
  const next = await startApp({ ...options, dirs: app.dirs });
  return { app: next, main: await next.main() };
}

/**
 * Waits until a display covers each of `monitors` full screen and its countdown has ticked to
 * something other than "00:00"; resolves with the wall-clock time at which the last one was
 * first seen counting.
 */
export async function displaysCounting(app, { timeoutMs, monitors = MONITORS }) {
  const first = new Map(); // monitor index -> first countdown seen
  const since = new Map(); // monitor index -> when it was seen counting
  await waitFor(
    async () => {
      for (const page of await livePages(app.browser, DISPLAY_URL)) {
        const v = await windowView(page).catch(() => null);
        const i = v ? monitors.findIndex((m) => covers(v, m)) : -1;
        if (i < 0 || since.has(i)) continue;
        const c = await countdownOf(page).catch(() => '');
        if (!/^\d\d:\d\d$/.test(c)) continue;
        if (!first.has(i)) first.set(i, c);
        else if (c !== first.get(i) && c !== '00:00') since.set(i, Date.now());
      }
      return since.size === monitors.length;
    },
    { timeoutMs, intervalMs: 200, what: 'a display counting on each monitor' },
  );
  return Math.max(...since.values());
}
