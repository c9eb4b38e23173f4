import { describe, expect, it } from 'vitest';
import type { DisplayStateReport } from '@shared/displayState';
import { displayLine, NOT_ANSWERING_AFTER_MS, type Heard } from './displayLine';

// Local time, as the console shows it.
const at1042 = new Date(2026, 2, 2, 10, 42, 30).getTime();
const T = at1042 + 3_600_000;

const heard = (over: Partial<DisplayStateReport>, at = T): Heard => ({
  report: { clock: 'counting', round: '128', secondsToDraw: 134, lastGoodAt: at1042, failing: false, ...over },
  at,
});

describe('displayLine', () => {
  it.each<[string, Heard | null, number, string, string, boolean]>([
    ['a fresh countdown', heard({}), T, 'Ronda 128 · sorteo en 02:14', 'ok', false],
    ['the countdown runs on by the console clock', heard({}), T + 10_999, 'Ronda 128 · sorteo en 02:04', 'ok', false],
    ['and stops at zero', heard({ secondsToDraw: 3 }), T + 60_000, 'Ronda 128 · sorteo en 00:00', 'ok', false],
    ['a long countdown', heard({ secondsToDraw: 6000 }), T, 'Ronda 128 · sorteo en 100:00', 'ok', false],
    ['no round shown yet', heard({ round: '' }), T, 'Sorteo en 02:14', 'ok', false],
    ['counting without seconds', heard({ secondsToDraw: null }), T, 'Ronda 128 · contando', 'ok', false],
    ['drawing', heard({ clock: 'drawing', secondsToDraw: null }), T, 'Ronda 128 · sorteando', 'ok', false],
    [
      'waiting for the next round',
      heard({ clock: 'waiting' }),
      T,
      'Ronda 128 · esperando la próxima ronda',
      'warn',
      false,
    ],
    ['no data', heard({ clock: 'no-data', round: '', lastGoodAt: null }), T, 'Sin datos', 'warn', false],
    [
      'server down since a good answer',
      heard({ failing: true }),
      T,
      'Sin conexión con el servidor desde las 10:42',
      'bad',
      false,
    ],
    [
      'server down from the start',
      heard({ failing: true, lastGoodAt: null, clock: 'no-data' }),
      T,
      'Sin conexión con el servidor',
      'bad',
      false,
    ],
    ['nothing heard yet', null, T + 5_000, 'Esperando a la pantalla', 'unknown', false],
    ['silent for exactly a round', heard({}), T + NOT_ANSWERING_AFTER_MS, 'Ronda 128 · sorteo en 00:00', 'ok', false],
    [
      'silent for longer than a round',
      heard({}),
      T + NOT_ANSWERING_AFTER_MS + 1,
      'La pantalla no responde',
      'bad',
      true,
    ],
    [
      'never heard for longer than a round',
      null,
      T + NOT_ANSWERING_AFTER_MS + 1,
      'La pantalla no responde',
      'bad',
      true,
    ],
    [
      'silence beats a failing report',
      heard({ failing: true }),
      T + NOT_ANSWERING_AFTER_MS + 1,
      'La pantalla no responde',
      'bad',
      true,
    ],
  ])('%s', (_, h, now, text, health, notAnswering) => {
    expect(displayLine(h, T, now)).toEqual({ text, health, notAnswering });
  });
});
