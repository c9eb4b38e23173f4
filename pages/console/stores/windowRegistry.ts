import { createContext, useContext } from 'solid-js';
import { createStore } from 'solid-js/store';
import { Window } from '@shared/host';

/** One listed display window: its label and the name of the monitor it was opened on. */
export interface WindowEntry {
  label: string;
  monitor: string;
}

/** Display windows open when the console page started: on a monitor, or parked (see takeBack). */
export interface OpenDisplays {
  placed: readonly WindowEntry[];
  away: readonly string[];
}

/**
 * The display windows the console has opened, in the order they were added. The entries are
 * plain data, so that the list can be written to and read back from the settings store.
 */
export interface WindowRegistry {
  /** The labels, in order; a label appended twice is listed twice. */
  readonly windows: string[];
  /** The entries behind `windows`, in the same order. */
  readonly entries: readonly WindowEntry[];
  /** Lists `label` as opened on the monitor named `monitor`. */
  append(label: string, monitor: string): void;
  /** Removes every entry of `label`. */
  delete(label: string): void;
  /** The last listed label opened on the monitor named `monitor`, if any. */
  windowOn(monitor: string): string | undefined;
  /**
   * A display window found parked as the console page started (its monitor was away), now back
   * on the monitor named `monitor`: listed there and returned, once. Asks the host where each is.
   */
  takeBack(monitor: string): Promise<string | undefined>;
  /** Empties the list at once, then closes each listed window that is still open. */
  stopAll(): Promise<void>;
}

/**
 * `found`: display windows open when the console page started (it started again while its
 * displays ran on, its renderer having ended). Those on a monitor are listed from the start, so
 * the panels of their monitors take them back instead of opening a second display there; those
 * parked are taken back when their monitor returns (takeBack), and closed by stopAll.
 */
export function createWindowRegistry(found: OpenDisplays = { placed: [], away: [] }): WindowRegistry {
  const [state, setState] = createStore<{ entries: WindowEntry[] }>({ entries: [...found.placed] });
  const away = new Set(found.away);
  const windowOn = (monitor: string) => {
    for (let i = state.entries.length - 1; i >= 0; i--) {
      if (state.entries[i].monitor === monitor) return state.entries[i].label;
    }
    return undefined;
  };
  return {
    get windows() {
      return state.entries.map((e) => e.label);
    },
    get entries() {
      return state.entries;
    },
    append(label, monitor) {
      setState('entries', (list) => [...list, { label, monitor }]);
    },
    delete(label) {
      setState('entries', (list) => list.filter((e) => e.label !== label));
    },
    windowOn,
    async takeBack(monitor) {
      for (const label of [...away]) {
        const win = await Window.getByLabel(label).catch(() => null);
        if (!win) {
          away.delete(label); // closed meanwhile
          continue;
        }
        const on = await win.currentMonitor().catch(() => null);
        if (on?.name !== monitor || !away.delete(label)) continue;
        setState('entries', (list) => [...list, { label, monitor }]);
        return label;
      }
      return undefined;
    },
    async stopAll() {
      const labels = [...state.entries.map((e) => e.label), ...away];
      setState('entries', []);
      away.clear();
      for (const label of labels) {
        const win = await Window.getByLabel(label);
        if (!win) continue; // already gone
        // Not waited for: the window's destroyed notification reports the outcome.
        win.close().catch(() => undefined);
      }
    },
  };
}

export const WindowRegistryContext = createContext<WindowRegistry>();

export function useWindowRegistry(): WindowRegistry {
  const registry = useContext(WindowRegistryContext);
  if (!registry) throw new Error('useWindowRegistry needs a WindowRegistryContext provider');
  return registry;
}
