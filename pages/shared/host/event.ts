import { invoke } from './core';
import { transport } from './transport';

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
  /**
   * The label of the window whose page sent the event, as the host knows it (a page cannot
   * choose it); null for the host's own notifications (window life, file drops, monitors).
   */
  sender: string | null;
}
export type EventCallback<T = unknown> = (e: HostEvent<T>) => void;
export type UnlistenFn = () => void;

const handlers = new Map<number, EventCallback>();
let nextHandler = 1;
let wired = false;

function wire(): void {
  if (wired) return;
  wired = true;
  transport().onEvent((handlerId, event, payload, sender) => {
    handlers.get(handlerId)?.({ event, payload, sender });
  });
}

/** Test hook: forget every local handler (the fake host is replaced between tests). */
export function resetEventsForTests(): void {
  handlers.clear();
  wired = false;
}

/**
 * Listen for a cross-window event. Without a target the listener hears `emit` from any
 * window; with a target label it also hears `emitTo(target, …)` and the host's window
 * notifications ("window:created", "window:destroyed") for that label. A window may name only
 * its own label as target; the console may name any. The host also refuses a window's
 * listeners past its budget.
 */
export async function listen<T = unknown>(
  event: string,
  cb: EventCallback<T>,
  options: { target?: string } = {},
): Promise<UnlistenFn> {
  wire();
  const handler = nextHandler++;
  handlers.set(handler, cb as EventCallback);
  try {
    await invoke('plugin:event|listen', { event, target: options.target ?? null, handler });
  } catch (e) {
    handlers.delete(handler);
    throw e;
  }
  return () => {
    handlers.delete(handler);
    invoke('plugin:event|unlisten', { event, eventId: handler }).catch(() => undefined);
  };
}

/** Listen for the first delivery only. */
export async function once<T = unknown>(
  event: string,
  cb: EventCallback<T>,
  options: { target?: string } = {},
): Promise<UnlistenFn> {
  let un: UnlistenFn | null = null;
  let fired = false;
  un = await listen<T>(
    event,
    (e) => {
      if (fired) return;
      fired = true;
      un?.();
      cb(e);
    },
    options,
  );
  return un;
}

/** Broadcast to every listener of `event` in every window. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', { event, payload: payload ?? null }) as Promise<void>;
}

/** Send to the listeners registered with `target` = label. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit_to', { target, event, payload: payload ?? null }) as Promise<void>;
}
