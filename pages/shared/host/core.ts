import { transport } from './transport';

/** Invoke a host command by name ("get_time_offset", "plugin:store|get", ...). */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return transport().invoke(command, args) as Promise<T>;
}

/** Label of the window the page runs in ("main", "screen_…", "monitor_…"). */
export function currentLabel(): string {
  return transport().label;
}

/** Frames a second the page's tweens should keep to, as the host draws (0: no ceiling). */
export function frameCeiling(): number {
  return transport().frameCeiling ?? 0;
}
