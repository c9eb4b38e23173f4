// The display windows already open when the console page starts. The page starts again while the
// app runs when its renderer ended (the host reloads it); the displays it had opened run on, and
// the new page must know them: to stop them, and so as not to start a second display on a monitor
// (the restore of the recorded displays would, as after a restart of the whole app).
import { getAllWindows } from '@shared/host';
import type { WindowEntry } from '../windowRegistry';
import { gameNameInLabel } from './windowLabel';

/**
 * Every open display window with the monitor it is on, in the host's order. A window on no
 * monitor (its monitor is away) or whose monitor cannot be asked is left out: the console does
 * not know it, as it would not after a restart.
 */
export async function findOpenDisplays(): Promise<WindowEntry[]> {
  const displays = (await getAllWindows()).filter((w) => gameNameInLabel(w.label) !== null);
  const found = await Promise.all(
    displays.map(async (w) => {
      const monitor = await w.currentMonitor().catch(() => null);
      return monitor ? { label: w.label, monitor: monitor.name } : null;
    }),
  );
  // One window per monitor: a second one on the same monitor is not taken back.
  const byMonitor = new Map<string, WindowEntry>();
  for (const e of found) if (e && !byMonitor.has(e.monitor)) byMonitor.set(e.monitor, e);
  return [...byMonitor.values()];
}
