import type { Monitor } from '@shared/host';
import { DISPLAY_WINDOW_PREFIX } from '@shared/facts';

/**
 * Lets the fake host's queued notifications (created, destroyed) and the query cache's
 * updates arrive. Counted in event-loop turns rather than milliseconds, so that a busy
 * machine cannot reorder a notification after the wait.
 */
export async function settle(turns = 10): Promise<void> {
  for (let i = 0; i < turns; i++) await new Promise((r) => setTimeout(r, 0));
}

/** The labels a panel numbered `panel` gives its display windows for `game`, with any ULID. */
export function displayLabelPattern(panel: number, game = 'VUZA4ZUV'): RegExp {
  const prefix = DISPLAY_WINDOW_PREFIX.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`^${prefix}${panel}_${game}_[0-9A-HJKMNP-TV-Z]{26}$`);
}

export function monitor(name: string, x = 0, width = 1920, height = 1080): Monitor {
  return { name, scaleFactor: 1, position: { x, y: 0 }, size: { width, height } };
}

/** A registry with just the list, the panel's two writers and its one query. */
export function listRegistry() {
  const reg = {
    entries: [] as Array<{ label: string; monitor: string }>,
    get windows() {
      return reg.entries.map((e) => e.label);
    },
    append(label: string, monitor: string) {
      reg.entries = [...reg.entries, { label, monitor }];
    },
    delete(label: string) {
      reg.entries = reg.entries.filter((e) => e.label !== label);
    },
    windowOn(monitor: string) {
      return [...reg.entries].reverse().find((e) => e.monitor === monitor)?.label;
    },
    // Nothing was parked when these tests' console started.
    takeBack: (() => Promise.resolve(undefined)) as (monitor: string) => Promise<string | undefined>,
  };
  return reg;
}
