import { ulid } from 'ulid';
import { DISPLAY_WINDOW_PREFIX } from '@shared/facts';

/** A uniformly random fraction in [0, 1) from the page's cryptographic source, one byte at a time. */
function cryptoFraction(): number {
  const byte = new Uint8Array(1);
  crypto.getRandomValues(byte);
  return byte[0] / 256;
}

/** A fresh ULID: 10 characters of millisecond time, 16 of cryptographic randomness. */
export function newUlid(now: number = Date.now()): string {
  return ulid(now, cryptoFraction);
}

/** Label of a display window: "screen_<panel number>_<game name>_<ULID>". */
export function displayWindowLabel(panelNumber: number, gameName: string, id: string = newUlid()): string {
  return `${DISPLAY_WINDOW_PREFIX}${panelNumber}_${gameName}_${id}`;
}

/**
 * The game name inside a display window label made by `displayWindowLabel`, or null for a
 * label of another shape. The name runs from after the panel number to before the ULID.
 */
export function gameNameInLabel(label: string): string | null {
  if (!label.startsWith(DISPLAY_WINDOW_PREFIX)) return null;
  const m = /^\d+_(.+)_[0-9A-HJKMNP-TV-Z]{26}$/.exec(label.slice(DISPLAY_WINDOW_PREFIX.length));
  return m ? m[1] : null;
}

/** Label of the identification window shown on monitor number `n`. */
export function identificationWindowLabel(n: number): string {
  return `monitor_${n}`;
}
