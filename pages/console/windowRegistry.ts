import { createContext, useContext } from 'solid-js';
import { createStore } from 'solid-js/store';
import { Window } from '@shared/host';

/** One listed display window: its label and the name of the monitor it was opened on. */
export interface WindowEntry {
  label: string;
  monitor: string;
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
  /** Empties the list at once, then closes each listed window that is still open. */
  stopAll(): Promise<void>;
  /**
   * The display window found open on the monitor named `monitor` when the console started, if
   * one is there and not claimed yet: the console page started again while its displays ran on
   * (its renderer ended and the page was reloaded), so the new page's panel takes it back
   * instead of opening a second display on that monitor. Each is handed out once.
   */
  claimFound(monitor: string): string | undefined;
}

/** Display windows open when the console started, each with its monitor (see claimFound). */
export function createWindowRegistry(found: readonly WindowEntry[] = []): WindowRegistry {
  const [state, setState] = createStore<{ entries: WindowEntry[] }>({ entries: [...found] });
  const unclaimed = new Map(found.map((e) => [e.monitor, e.label]));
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
    windowOn(monitor) {
      for (let i = state.entries.length - 1; i >= 0; i--) {
        if (state.entries[i].monitor === monitor) return state.entries[i].label;
      }
      return undefined;
    },
    claimFound(monitor) {
      const label = unclaimed.get(monitor);
      unclaimed.delete(monitor);
      return label !== undefined && state.entries.some((e) => e.label === label) ? label : undefined;
    },
    async stopAll() {
      const labels = state.entries.map((e) => e.label);
      unclaimed.clear();
      setState('entries', []);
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
