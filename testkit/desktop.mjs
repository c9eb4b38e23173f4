// A virtual desktop of its own for a run that needs other monitors than the usual two
// (scripts/desktop.sh): four TVs side by side, or a 4K TV beside a 1080p one.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';

const DESKTOP = join(ROOT, 'scripts', 'desktop.sh');

/**
 * Starts a desktop on a free display from :150 up with scripts/desktop.sh's settings `env`
 * (VEXAL_DESKTOP_TVS, VEXAL_DESKTOP_LAYOUT). Returns its name (":150"), the pids of its X server
 * and compositing manager (their CPU is part of what a window costs), and stop().
 */
export function startDesktop(env) {
  let n = 150;
  while (existsSync(`/tmp/.X${n}-lock`) && n < 200) n += 1;
  const display = `:${n}`;
  execFileSync(DESKTOP, [display], { env: { ...process.env, ...env }, stdio: 'inherit' });
  const state = join(process.env.TMPDIR || tmpdir(), `vexal-desktop-${n}`);
  const pidOf = (name) => {
    try {
      return Number(readFileSync(join(state, `${name}.pid`), 'utf8').trim()) || null;
    } catch {
      return null;
    }
  };
  return {
    display,
    xPids: ['xorg', 'xcompmgr'].map(pidOf).filter(Boolean),
    stop: () => execFileSync(DESKTOP, ['stop', display]),
  };
}
