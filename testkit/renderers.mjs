// Kills the app's page renderers, as a crash of the machine's graphics or memory would.
import { renderers } from './procfs.mjs';

/** Kills every renderer under the app's host process at once (SIGKILL); returns how many. */
export function killRenderers(app) {
  const pids = renderers(app.proc.pid);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  return pids.length;
}
