import { batch, createSignal, type Accessor } from 'solid-js';
import { UNAUTHORIZED_EVENT } from '@shared/api/messages';
import {
  invoke,
  listen,
  once,
  WebviewWindow,
  Window,
  WINDOW_DESTROYED,
  type Monitor,
  type WindowOptions,
} from '@shared/host';
import { EMPTY_GAME, catalogueEntry, chooseGame, isGameChosen, type GameEntry } from './gameCatalogue';
import { displayWindowLabel, gameNameInLabel } from './windowLabel';
import { displayWindowOptions } from './windowOptions';

/** The part of the window registry a panel writes to. */
export interface PanelRegistry {
  append(label: string, monitor: string): void;
  delete(label: string): void;
  windowOn(monitor: string): string | undefined;
  takeBack(monitor: string): Promise<string | undefined>;
}

/** A display window as the panel sees it. */
export interface DisplayWindow {
  readonly label: string;
  close(): Promise<void>;
  once(event: 'created' | 'destroyed' | 'error', cb: (payload: unknown) => void): void;
}

export interface PanelDeps {
  monitor: Accessor<Monitor>;
  number: Accessor<number>;
  registry: PanelRegistry;
  logout: () => Promise<void> | void;
}

export interface PanelState {
  chosen: Accessor<GameEntry>;
  current: Accessor<DisplayWindow | null>;
  projecting: Accessor<boolean>;
  /** The select reported `value` (a game name, or empty). */
  choose(value: string | null | undefined): void;
  start(): void;
  /**
   * Chooses `game` and starts it, as the operator's choice and start would; nothing while
   * the panel projects.
   */
  startGame(game: GameEntry): void;
  /** Rejects when the host refuses to close the current window; nothing else happens then. */
  reload(): Promise<void>;
  stop(): void;
}

const open = (label: string, options: WindowOptions): DisplayWindow => new WebviewWindow(label, options);

/**
 * A window opened earlier, by label. Only its destroyed notification is followed: the
 * callback runs once, when the host reports the window destroyed or when the window turns
 * out to be gone already once the subscription is in place (it may close in between).
 */
export function openedWindow(label: string): DisplayWindow {
  const handle = new Window(label);
  return {
    label,
    close: () => handle.close(),
    once(event, cb) {
      if (event !== 'destroyed') return;
      let fired = false;
      const fire = (payload: unknown) => {
        if (fired) return;
        fired = true;
        cb(payload);
      };
      once(WINDOW_DESTROYED, (e) => fire(e.payload), { target: label })
        .then(async (unlisten) => {
          if ((await Window.getByLabel(label)) === null) {
            unlisten();
            fire({ label });
          }
        })
        .catch(() => undefined);
    },
  };
}

/**
 * One panel's game choice and display window. The window's own notifications (created,
 * destroyed) keep the state in step with the window, whatever closed it.
 */
export function createPanelState(deps: PanelDeps): PanelState {
  const [chosen, setChosen] = createSignal<GameEntry>(EMPTY_GAME);
  const [current, setCurrent] = createSignal<DisplayWindow | null>(null);

  // Asked once when the panel is made; neither the answer nor a failure is used.
  invoke('get_time_offset').catch(() => undefined);

  const logout = () => {
    Promise.resolve()
      .then(() => deps.logout())
      .catch(() => undefined);
  };

  const windowClosed = (w: DisplayWindow) => {
    batch(() => {
      deps.registry.delete(w.label);
      if (current() === w) {
        setCurrent(null);
        setChosen(EMPTY_GAME);
      }
    });
  };

  // A panel takes over the display window listed on its monitor, if one is still open: its
  // monitor came back, the operator signed in again while the displays ran on, or the window
  // was found open as the console page started again (found parked, it is taken back once the
  // host has put it on this monitor again). Starting another there would put two displays on
  // one TV.
  {
    const adopt = (label: string) => {
      const w = openedWindow(label);
      setCurrent(w);
      setChosen(catalogueEntry(gameNameInLabel(label)));
      // The panel that opened the window follows it too; both closed steps together leave
      // the label unlisted and this panel idle, whichever runs first.
      // eslint-disable-next-line solid/reactivity -- a window notification handler, run when the window is gone
      w.once('destroyed', () => windowClosed(w));
    };
    const name = deps.monitor().name;
    const label = deps.registry.windowOn(name);
    if (label !== undefined) adopt(label);
    else {
      void deps.registry
        .takeBack(name)
        // eslint-disable-next-line solid/reactivity -- read once, when the host has answered
        .then((back) => {
          if (back === undefined) return;
          if (current() === null) return adopt(back);
          // The operator started a display here meanwhile: the one that came back goes.
          deps.registry.delete(back);
          return openedWindow(back).close();
        })
        .catch(() => undefined);
    }
  }

  const start = () => {
    const game = chosen();
    if (!isGameChosen(game)) return;
    const label = displayWindowLabel(deps.number(), game.name);
    const monitor = deps.monitor();
    const w = open(label, displayWindowOptions(monitor, game.url, true));
    // eslint-disable-next-line solid/reactivity -- a window notification handler, run when the window is gone
    w.once('destroyed', () => windowClosed(w));
    w.once('created', () => {
      // Every display window broadcasts the event, so this one subscription signs out for
      // any of them; it outlives the panel on purpose.
      listen(UNAUTHORIZED_EVENT, logout).catch(() => undefined);
      batch(() => {
        setCurrent(w);
        deps.registry.append(label, monitor.name);
      });
    });
  };

  const reload = async () => {
    const game = chosen();
    if (!isGameChosen(game)) return;
    const old = current();
    if (!old) return;
    await old.close();
    const label = displayWindowLabel(deps.number(), game.name);
    const monitor = deps.monitor();
    const w = open(label, displayWindowOptions(monitor, game.url));
    // The old window's destroyed notification may already have cleared the panel; taking
    // the new window and the remembered game here gives the same end state either way.
    batch(() => {
      setCurrent(w);
      deps.registry.append(label, monitor.name);
      setChosen(game);
    });
    // eslint-disable-next-line solid/reactivity -- a window notification handler, run when the window is gone
    w.once('destroyed', () => windowClosed(w));
  };

  const stop = () => {
    const w = current();
    if (!w) return;
    w.close().catch(() => undefined);
    batch(() => {
      setChosen(EMPTY_GAME);
      deps.registry.delete(w.label);
      setCurrent(null);
    });
  };

  return {
    chosen,
    current,
    projecting: () => current() !== null,
    choose: (value) => setChosen((c) => chooseGame(c, value)),
    start,
    startGame(game) {
      if (current() !== null) return;
      setChosen(game);
      start();
    },
    reload,
    stop,
  };
}
