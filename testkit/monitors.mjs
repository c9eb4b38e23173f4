// Switching the virtual desktop's right monitor off and on, the way a TV that is switched off
// (or loses its signal) leaves the desktop and comes back.
import { execFileSync } from 'node:child_process';
import { MONITORS } from './display.mjs';

/** The right monitor's name, as scripts/desktop.sh defines it. */
export const RIGHT = 'RIGHT';
// Physical size in millimetres, as scripts/desktop.sh gives it (about 96 dpi).
const RIGHT_MM = { width: 338, height: 270 };

/** Removes the right monitor from the desktop. */
export function switchOffRight() {
  execFileSync('xrandr', ['--delmonitor', RIGHT]);
}

/** Puts the right monitor back, at its usual place and size unless `size` says otherwise. */
export function switchOnRight({ width = MONITORS[1].width, height = MONITORS[1].height } = {}) {
  const { x, y } = MONITORS[1];
  execFileSync('xrandr', [
    '--setmonitor',
    RIGHT,
    `${width}/${RIGHT_MM.width}x${height}/${RIGHT_MM.height}+${x}+${y}`,
    'none',
  ]);
}

/** The right monitor is on the desktop now. */
export function rightIsOn() {
  return execFileSync('xrandr', ['--listmonitors'], { encoding: 'utf8' }).includes(` ${RIGHT}`);
}

/** Where a page's window is on the desktop, its inner size, and whether the page is shown. */
export function windowView(page) {
  return page.evaluate(() => ({
    x: window.screenX,
    y: window.screenY,
    w: window.innerWidth,
    h: window.innerHeight,
    visibility: document.visibilityState,
  }));
}

/** The window of view `v` fills monitor `m` ({x, y, width, height}) exactly. */
export const covers = (v, m) => v.x === m.x && v.y === m.y && v.w === m.width && v.h === m.height;
