import { createContext, useContext } from 'solid-js';
import { createStore } from 'solid-js/store';
import { Window } from '@shared/host';

/** Labels of the display windows the console has opened, in the order they were added. */
export interface WindowRegistry {
  readonly windows: string[];
  append(label: string): void;
  /** Removes every entry equal to `label`. */
  delete(label: string): void;
  /** Empties the list at once, then closes each listed window that is still open. */
  stopAll(): Promise<void>;
}

export function createWindowRegistry(): WindowRegistry {
  const [state, setState] = createStore<{ windows: string[] }>({ windows: [] });
  return {
    get windows() {
      return state.windows;
    },
    append(label) {
      setState('windows', (list) => [...list, label]);
    },
    delete(label) {
      setState('windows', (list) => list.filter((l) => l !== label));
    },
    async stopAll() {
      const labels = [...state.windows];
      setState('windows', []);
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
