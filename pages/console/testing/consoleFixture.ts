// Test fixture: the console started at a given address over a fresh fake host.
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { setUnauthorizedHandler } from '@shared/api/unauthorized';
import { startConsole, type Console } from '../startup';

export interface StartedConsole extends Console {
  host: FakeHost;
  root: HTMLElement;
}

let running: StartedConsole | null = null;

export async function startConsoleAt(path: string, prepare?: (host: FakeHost) => void): Promise<StartedConsole> {
  const host = installFakeHost();
  prepare?.(host);
  window.history.replaceState(null, '', path);
  const root = document.body.appendChild(document.createElement('div'));
  root.id = 'root';
  const started = await startConsole(root);
  running = { ...started, host, root };
  return running;
}

export function stopConsole(): void {
  running?.dispose();
  running?.root.remove();
  running = null;
  setUnauthorizedHandler(null);
}

/** Lets pending host answers and router updates run. */
export const settle = (ms = 0) => new Promise((r) => setTimeout(r, ms));

/** Moves the router to `path` as a history navigation would. */
export function goTo(path: string): void {
  window.history.pushState(null, '', path);
  window.dispatchEvent(new PopStateEvent('popstate'));
}

/** Loads the lazy login page once, so that tests do not wait for its first transform. */
export async function preloadPages(): Promise<void> {
  await import('../LoginPage');
}
