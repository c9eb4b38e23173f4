import { availableMonitors, WebviewWindow } from '@shared/host';
import { identificationWindowLabel } from './windowLabel';
import { identificationWindowOptions } from './windowOptions';

/** How long each identification window stays open. */
export const IDENTIFY_MS = 5000;

/**
 * Shows every monitor's number on that monitor for five seconds. Uses a fresh monitor list,
 * not the carousel's cached one. A window the host refuses to open (its label is still in
 * use by an earlier press) is simply missing, and its timer then leaves the earlier
 * window alone so that it closes at its own time.
 */
export async function identifyScreens(): Promise<void> {
  let monitors;
  try {
    monitors = await availableMonitors();
  } catch {
    return;
  }
  monitors.forEach((monitor, i) => {
    const n = i + 1;
    const w = new WebviewWindow(identificationWindowLabel(n), identificationWindowOptions(monitor, n));
    let refused = false;
    w.once('error', () => {
      refused = true;
    });
    setTimeout(() => {
      if (!refused) w.close().catch(() => undefined);
    }, IDENTIFY_MS);
  });
}
