// The display windows already open when the console page starts. The page starts again while the
// app runs when its renderer ended (the host reloads it); the displays it had opened run on, and
// the new page must know them: to stop them, and so as not to start a second display on a monitor
// (the restore of the recorded displays would, as after a restart of the whole app).
import { getAllWindows } from '@shared/host';
import type { OpenDisplays, WindowEntry } from '../stores/windowRegistry';
import { gameNameInLabel } from './windowLabel';

/**
 * Every open display window with the monitor it is on, in the host's order (`placed`), and the
 * labels of those on no monitor (`away`: their monitor is away, the host keeps them parked until
 * it is back). A window whose monitor cannot be asked is left out.
 */
export async function findOpenDisplays(): Promise<OpenDisplays> {
  const displays = (await getAllWindows()).filter((w) => gameNameInLabel(w.label) !== null);
  const found = await Promise.all(
    displays.map(async (w) => {
      try {
        const monitor = await w.currentMonitor();
        return monitor ? { label: w.label, monitor: monitor.name } : { label: w.label, monitor: null };
      } catch {
        return null;
      }
    }),
  );
  // One window per monitor: a second one on the same monitor is not taken back.
  const byMonitor = new Map<string, WindowEntry>();
  const away: string[] = [];
  for (const e of found) {
    if (e?.monitor === null) away.push(e.label);
    else if (e && !byMonitor.has(e.monitor)) byMonitor.set(e.monitor, { label: e.label, monitor: e.monitor });
  }
  return { placed: [...byMonitor.values()], away };
}
