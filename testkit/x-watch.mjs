// What the X server shows of the app's windows, read often: which windows are mapped where. A
// check at this level sees a window the page cannot know of (a second display on the same TV, a
// hidden window mapped again) where the page's own visibility would not.
import { execFileSync } from 'node:child_process';
import { MONITORS } from './display.mjs';
import { sleep } from './net.mjs';

/** Every mapped X window with its geometry ({ id, x, y, width, height }), from one xdotool call. */
export function mappedWindows() {
  let out = '';
  try {
    out = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.*', 'getwindowgeometry', '--shell', '%@'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch {
    return [];
  }
  const windows = [];
  let w = null;
  for (const line of out.split('\n')) {
    const [k, v] = line.split('=');
    if (k === 'WINDOW') windows.push((w = { id: v }));
    else if (w && k) w[k.toLowerCase()] = Number(v);
  }
  return windows;
}

export const fills = (w, m) => w.x === m.x && w.y === m.y && w.width === m.width && w.height === m.height;
const overlaps = (w, m) => w.x < m.x + m.width && w.x + w.width > m.x && w.y < m.y + m.height && w.y + w.height > m.y;

/** An X window's name and state, for a report. */
export function describeWindow(id) {
  try {
    const text = execFileSync('xprop', ['-id', id, 'WM_NAME', '_NET_WM_STATE'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return `${id} ${text.trim().replace(/\n/g, '; ')}`;
  } catch {
    return `${id} (gone)`;
  }
}

/**
 * The X windows filling each of the two monitors now (a window and the window manager's frame
 * around it): { left, right } lists of ids.
 */
export function windowsFillingMonitors(monitors = MONITORS) {
  const all = mappedWindows();
  return {
    left: all.filter((w) => fills(w, monitors[0])).map((w) => w.id),
    right: all.filter((w) => fills(w, monitors[1])).map((w) => w.id),
  };
}

/**
 * Watches the desktop every 100 ms for `ms` and returns what went wrong (a few lines at most):
 * on the left TV no window larger than the console may lie but `leftIds` (the left display's) and
 * `desktopOwn` (the window manager's own, there before the app); none of `hiddenIds` (the right
 * display's while its monitor is away) may be mapped.
 */
export async function watchLeftTv(
  ms,
  { leftIds, hiddenIds = [], desktopOwn = new Set(), phase = '', monitors = MONITORS },
) {
  const problems = [];
  const t0 = Date.now();
  while (Date.now() - t0 < ms && problems.length < 3) {
    const all = mappedWindows();
    for (const w of all) {
      const at = `${phase} +${Date.now() - t0} ms`;
      if (
        !desktopOwn.has(w.id) &&
        !leftIds.includes(w.id) &&
        overlaps(w, monitors[0]) &&
        w.width * w.height > 500 * 600
      )
        problems.push(`${at}: ${describeWindow(w.id)} at ${w.x},${w.y} ${w.width}x${w.height} over the left TV`);
      if (hiddenIds.includes(w.id))
        problems.push(
          `${at}: the right display's window ${w.id} is mapped (${w.x},${w.y} ${w.width}x${w.height}) while its monitor is away`,
        );
    }
    await sleep(100);
  }
  return problems;
}
