import { EVENTS } from '../facts';
import { invoke, currentLabel } from './core';
import { listen, type UnlistenFn } from './event';

/** A monitor as the host lists it; position and size in physical pixels. */
export interface Monitor {
  name: string;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
}

/** Options of a window opened by a page. left/top/width/height in the units of the monitor list. */
export interface WindowOptions {
  url: string;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  title?: string;
  decorations?: boolean;
  fullscreen?: boolean;
  focus?: boolean;
  alwaysOnTop?: boolean;
}

/** Host notifications about one window's life, delivered to listeners targeting its label. */
export const WINDOW_CREATED = EVENTS.windowCreated;
export const WINDOW_DESTROYED = EVENTS.windowDestroyed;
/** Sent instead of WINDOW_CREATED when the host could not open the window. */
export const WINDOW_ERROR = 'window:error';

export function availableMonitors(): Promise<Monitor[]> {
  return invoke<Monitor[]>('plugin:window|available_monitors');
}

/** A handle to a window by label; the window itself lives in the host. */
export class Window {
  constructor(readonly label: string) {}

  close(): Promise<void> {
    return invoke('plugin:window|close', { label: this.label }) as Promise<void>;
  }
  minimize(): Promise<void> {
    return invoke('plugin:window|minimize', { label: this.label }) as Promise<void>;
  }
  startDragging(): Promise<void> {
    return invoke('plugin:window|start_dragging', { label: this.label }) as Promise<void>;
  }
  toggleMaximize(): Promise<void> {
    return invoke('plugin:window|internal_toggle_maximize', { label: this.label }) as Promise<void>;
  }
  setFullscreen(value: boolean): Promise<void> {
    return invoke('plugin:window|set_fullscreen', { label: this.label, value }) as Promise<void>;
  }
  /** The monitor the window is on, or null when it is on none (its monitor is away). */
  currentMonitor(): Promise<Monitor | null> {
    return invoke<Monitor | null>('plugin:window|current_monitor', { label: this.label });
  }

  /** Looks the label up among the open windows; null when no such window is open. */
  static async getByLabel(label: string): Promise<Window | null> {
    const labels = await invoke<string[]>('plugin:window|get_all_windows');
    return labels.includes(label) ? new Window(label) : null;
  }
}

export function getCurrentWindow(): Window {
  return new Window(currentLabel());
}

export async function getAllWindows(): Promise<Window[]> {
  const labels = await invoke<string[]>('plugin:window|get_all_windows');
  return labels.map((l) => new Window(l));
}

type LifeEvent = 'created' | 'destroyed' | 'error';

/**
 * Opens a new window under `label`. The created/destroyed notifications are subscribed
 * before the host is asked to open it, so none is missed; `once` may be called at any
 * time after construction and fires at most once per callback.
 */
export class WebviewWindow extends Window {
  private happened = new Map<LifeEvent, unknown>();
  private waiting = new Map<LifeEvent, Array<(payload: unknown) => void>>();
  private unlisteners: UnlistenFn[] = [];
  /** Resolves when the host has accepted (or refused) the request to open the window. */
  readonly opened: Promise<void>;

  constructor(label: string, options: WindowOptions) {
    super(label);
    this.opened = this.open(options);
    this.opened.catch(() => undefined);
  }

  once(event: LifeEvent, cb: (payload: unknown) => void): void {
    if (this.happened.has(event)) {
      cb(this.happened.get(event));
      return;
    }
    const list = this.waiting.get(event) ?? [];
    list.push(cb);
    this.waiting.set(event, list);
  }

  private fire(event: LifeEvent, payload: unknown): void {
    if (this.happened.has(event)) return;
    this.happened.set(event, payload);
    const list = this.waiting.get(event) ?? [];
    this.waiting.delete(event);
    for (const cb of list) cb(payload);
    if (event !== 'created') for (const un of this.unlisteners.splice(0)) un();
  }

  private async open(options: WindowOptions): Promise<void> {
    const target = this.label;
    this.unlisteners.push(await listen(WINDOW_CREATED, (e) => this.fire('created', e.payload), { target }));
    this.unlisteners.push(await listen(WINDOW_DESTROYED, (e) => this.fire('destroyed', e.payload), { target }));
    try {
      await invoke('plugin:webview|create_webview_window', { options: { ...options, label: this.label } });
    } catch (e) {
      this.fire('error', e);
      throw e;
    }
  }
}
