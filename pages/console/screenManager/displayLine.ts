// The one line a screen panel shows about its display while projecting, from the display's
// latest report and how long ago it came.
import { ROUND_MS, type DisplayStateReport } from '@shared/displayState';

export type Health = 'ok' | 'warn' | 'bad' | 'unknown';

export interface DisplayLine {
  text: string;
  health: Health;
  /** The display has not reported for longer than a round: reloading it is the way out. */
  notAnswering: boolean;
}

/** A report and when the console heard it (console clock, ms). */
export interface Heard {
  report: DisplayStateReport;
  at: number;
}

/** Silence longer than this marks a display as not answering. */
export const NOT_ANSWERING_AFTER_MS = ROUND_MS;

const pad = (n: number) => String(n).padStart(2, '0');

/** "02:14" for 134 s. */
export const countdownText = (seconds: number): string => `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;

/** "10:42", the local time of day of `at`. */
export function timeOfDay(at: number): string {
  const d = new Date(at);
  return `${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/**
 * The line for a display heard last as `heard` (null: not yet), watched since `since`, at
 * `now`; the countdown runs on from the report by the console's own clock.
 */
export function displayLine(heard: Heard | null, since: number, now: number): DisplayLine {
  const quietFor = now - (heard?.at ?? since);
  if (quietFor > NOT_ANSWERING_AFTER_MS) return { text: 'La pantalla no responde', health: 'bad', notAnswering: true };
  if (!heard) return { text: 'Esperando a la pantalla', health: 'unknown', notAnswering: false };
  const r = heard.report;
  if (r.failing) {
    const text =
      r.lastGoodAt === null
        ? 'Sin conexión con el servidor'
        : `Sin conexión con el servidor desde las ${timeOfDay(r.lastGoodAt)}`;
    return { text, health: 'bad', notAnswering: false };
  }
  // "Ronda 128 · sorteo en 02:14", or "Sorteo en 02:14" without a round.
  const line = (what: string, health: Health): DisplayLine => ({
    text: r.round ? `Ronda ${r.round} · ${what}` : what[0].toUpperCase() + what.slice(1),
    health,
    notAnswering: false,
  });
  switch (r.clock) {
    case 'no-data':
      return { text: 'Sin datos', health: 'warn', notAnswering: false };
    case 'drawing':
      return line('sorteando', 'ok');
    case 'waiting':
      return line('esperando la próxima ronda', 'warn');
    case 'counting': {
      if (r.secondsToDraw === null) return line('contando', 'ok');
      const left = Math.max(0, r.secondsToDraw - Math.floor(Math.max(0, quietFor) / 1000));
      return line(`sorteo en ${countdownText(left)}`, 'ok');
    }
  }
}
