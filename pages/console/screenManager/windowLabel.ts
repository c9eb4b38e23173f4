import { ulid } from 'ulid';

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
  return `screen_${panelNumber}_${gameName}_${id}`;
}

/** Label of the identification window shown on monitor number `n`. */
export function identificationWindowLabel(n: number): string {
  return `monitor_${n}`;
}
