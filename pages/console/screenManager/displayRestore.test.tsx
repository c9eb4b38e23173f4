import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createDisplayRestore, type DisplayRestore } from './displayRestore';
import type { RecordedDisplay } from './displayRecord';
import { RestoreNotice } from './RestoreNotice';

const d = (monitor: string, game = 'VUZA4ZUV'): RecordedDisplay => ({ monitor, game });

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A restore over `record` with a panel per name in `panels`, logging the starts. */
function setUp(record: RecordedDisplay[], panels: string[], resuming = false) {
  const started: string[] = [];
  const onSettle = vi.fn();
  const restore = createDisplayRestore({ record, resuming, onSettle });
  const unregister = Object.fromEntries(
    panels.map((m) => [m, restore.register(m, (game) => started.push(`${m}:${game.name}`))]),
  );
  const notice = () => screen.queryByRole('status')?.textContent ?? null;
  render(() => <RestoreNotice restore={restore} />);
  return { restore, started, onSettle, unregister, notice };
}

const pressButton = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

describe('display restore', () => {
  it.each<[string, RecordedDisplay[], boolean, string]>([
    ['nothing recorded', [], true, 'idle'],
    ['a token to check', [d('A')], true, 'resuming'],
    ['no token: waits for a sign-in', [d('A')], false, 'pending'],
  ])('starts %s', (_, record, resuming, phase) => {
    expect(createDisplayRestore({ record, resuming }).phase()).toBe(phase);
  });

  it('counts down 5 s in the notice, then starts each recorded game on its panel once', async () => {
    const { restore, started, notice } = setUp([d('RIGHT'), d('DUMMY0')], ['DUMMY0', 'RIGHT']);
    expect(notice()).toBeNull();
    restore.arm();
    expect(notice()).toBe('Restaurando 2 pantallas en 5 sCancelar');
    await vi.advanceTimersByTimeAsync(1000);
    expect(notice()).toContain('en 4 s');
    await vi.advanceTimersByTimeAsync(3990);
    expect(started).toEqual([]);
    expect(notice()).toContain('en 1 s');
    await vi.advanceTimersByTimeAsync(10);
    expect(started).toEqual(['RIGHT:VUZA4ZUV', 'DUMMY0:VUZA4ZUV']);
    expect(restore.phase()).toBe('idle');
    expect(notice()).toBeNull();
    // Arming again (the carousel shown anew) starts nothing more.
    restore.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(started).toHaveLength(2);
  });

  it('says "1 pantalla" for one', () => {
    const { restore, notice } = setUp([d('A')], ['A']);
    restore.arm();
    expect(notice()).toContain('Restaurando 1 pantalla en 5 s');
  });

  it('cancel while counting starts nothing and lets the record follow what runs', async () => {
    const { restore, started, onSettle, notice } = setUp([d('A')], ['A']);
    restore.arm();
    await vi.advanceTimersByTimeAsync(2500);
    pressButton('Cancelar');
    expect(notice()).toBeNull();
    expect(onSettle).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    restore.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(started).toEqual([]);
  });

  it('cancel while the server is awaited: the notice says so, then nothing more happens', async () => {
    const { restore, started, onSettle, notice } = setUp([d('A'), d('B')], ['A', 'B'], true);
    expect(notice()).toBe('Esperando al servidor para restaurar 2 pantallas...Cancelar');
    pressButton('Cancelar');
    expect(onSettle).toHaveBeenCalledTimes(1);
    restore.resumed();
    restore.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect([restore.phase(), started]).toEqual(['idle', []]);
  });

  it('arms only once resumed', async () => {
    const { restore, started } = setUp([d('A')], ['A'], true);
    restore.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(started).toEqual([]);
    restore.resumed();
    restore.arm();
    await vi.advanceTimersByTimeAsync(5000);
    expect(started).toEqual(['A:VUZA4ZUV']);
  });

  it('a missing monitor is skipped and named in the notice until it is closed', async () => {
    const { restore, started, notice, onSettle } = setUp(
      [d('DUMMY0'), d('RIGHT'), d('DUMMY1', 'OLD')],
      ['DUMMY0', 'DUMMY1'],
    );
    restore.arm();
    await vi.advanceTimersByTimeAsync(5000);
    expect(started).toEqual(['DUMMY0:VUZA4ZUV']);
    expect(restore.phase()).toBe('done');
    expect(notice()).toBe(
      'Monitor RIGHT no conectado: VUZA4ZUV no se restauró' +
        'Juego OLD no disponible: el monitor DUMMY1 no se restauró' +
        'Aceptar',
    );
    pressButton('Aceptar');
    expect(notice()).toBeNull();
    expect(onSettle).not.toHaveBeenCalled();
  });

  it('nothing could start: the record is settled to what runs', async () => {
    const { restore, started, onSettle } = setUp([d('GONE')], ['DUMMY0']);
    restore.arm();
    await vi.advanceTimersByTimeAsync(5000);
    expect([started, restore.phase(), onSettle.mock.calls.length]).toEqual([[], 'done', 1]);
  });

  it('looks for the panels when it fires: a panel gone during the countdown is skipped', async () => {
    const { restore, started, unregister } = setUp([d('A'), d('B')], ['A', 'B']);
    restore.arm();
    await vi.advanceTimersByTimeAsync(2000);
    unregister.B();
    await vi.advanceTimersByTimeAsync(3000);
    expect(started).toEqual(['A:VUZA4ZUV']);
    expect(restore.skipped()).toEqual([{ monitor: 'B', game: 'VUZA4ZUV', reason: 'monitor' }]);
  });

  it('an old registration does not unregister the panel made after it for the same monitor', async () => {
    const restore = createDisplayRestore({ record: [d('A')], resuming: false });
    const started: string[] = [];
    const first = restore.register('A', () => started.push('first'));
    restore.register('A', () => started.push('second'));
    first();
    restore.arm();
    await vi.advanceTimersByTimeAsync(5000);
    expect(started).toEqual(['second']);
  });

  it('the screen manager going away holds the countdown; shown again, it counts from 5', async () => {
    const { restore, started, notice } = setUp([d('A')], ['A']);
    restore.arm();
    await vi.advanceTimersByTimeAsync(3000);
    restore.disarm();
    expect(notice()).toBeNull();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(started).toEqual([]);
    restore.arm();
    expect(notice()).toContain('en 5 s');
    await vi.advanceTimersByTimeAsync(5000);
    expect(started).toEqual(['A:VUZA4ZUV']);
  });

  it.each<[string, (r: DisplayRestore) => void]>([
    ['while counting', (r) => r.arm()],
    ['while the server is awaited', () => undefined],
  ])('a sign-out %s leaves nothing to restore', async (_, before) => {
    const { restore, started, notice, onSettle } = setUp([d('A')], ['A'], false);
    before(restore);
    restore.drop();
    expect(notice()).toBeNull();
    restore.resumed();
    restore.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect([restore.phase(), started]).toEqual(['idle', []]);
    expect(onSettle).not.toHaveBeenCalled();
  });
});
