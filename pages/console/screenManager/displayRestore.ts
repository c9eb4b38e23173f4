import { createContext, createSignal, useContext, type Accessor } from 'solid-js';
import type { GameEntry } from './gameCatalogue';
import { planRestore, type RecordedDisplay, type RestorePlan } from './displayRecord';

/**
 * Where the restore of the recorded displays stands:
 * - `idle`: nothing to restore (no record, restored, cancelled, or the session ended);
 * - `resuming`: waiting for the game server to accept the stored token;
 * - `pending`: signed in, waiting for the screen manager to list the monitors;
 * - `counting`: the notice counts down; the operator can still cancel;
 * - `done`: started; some recorded displays could not be (`skipped`), until dismissed.
 */
export type RestorePhase = 'idle' | 'resuming' | 'pending' | 'counting' | 'done';

/** Starts `game` on one panel as its start button would. */
export type PanelStarter = (game: GameEntry) => void;

export interface DisplayRestore {
  readonly record: readonly RecordedDisplay[];
  phase: Accessor<RestorePhase>;
  /** Whole seconds left while counting. */
  secondsLeft: Accessor<number>;
  skipped: Accessor<RestorePlan['skipped']>;
  /** The stored token was accepted: go on as signed in. */
  resumed(): void;
  /** The screen manager lists its monitors: count down, then start (only while pending). */
  arm(): void;
  /** The screen manager is gone: a countdown under way waits for it to come back. */
  disarm(): void;
  /** The operator's cancel, while resuming or counting: nothing is started. */
  cancel(): void;
  /** Hides the notice of displays that were not started. */
  dismiss(): void;
  /** The session ended: nothing is left to restore. */
  drop(): void;
  /** A panel's starter for its monitor, until the returned function unregisters it. */
  register(monitor: string, start: PanelStarter): () => void;
}

export interface RestoreOptions {
  record: readonly RecordedDisplay[];
  /** Whether the console starts out waiting for the stored token to be accepted. */
  resuming: boolean;
  /** Length of the countdown in whole seconds. */
  seconds?: number;
  /**
   * Called when the restore ends with nothing started by it (the operator cancelled, or no
   * recorded display could start): the record is then made to hold what runs.
   */
  onSettle?: () => void;
}

/** How long the notice counts before the displays start again. */
export const RESTORE_SECONDS = 5;

export function createDisplayRestore(options: RestoreOptions): DisplayRestore {
  const seconds = options.seconds ?? RESTORE_SECONDS;
  const initial: RestorePhase = options.record.length === 0 ? 'idle' : options.resuming ? 'resuming' : 'pending';
  const [phase, setPhase] = createSignal<RestorePhase>(initial);
  const [secondsLeft, setSecondsLeft] = createSignal(seconds);
  const [skipped, setSkipped] = createSignal<RestorePlan['skipped']>([]);
  const panels = new Map<string, PanelStarter>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  const stopTimer = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const fire = () => {
    const plan = planRestore(options.record, [...panels.keys()]);
    setSkipped(plan.skipped);
    setPhase(plan.skipped.length > 0 ? 'done' : 'idle');
    for (const { monitor, game } of plan.start) panels.get(monitor)?.(game);
    // Started windows rewrite the record once they exist; with none, it is rewritten here.
    if (plan.start.length === 0) options.onSettle?.();
  };

  const tick = () => {
    const left = secondsLeft() - 1;
    if (left <= 0) {
      timer = undefined;
      fire();
      return;
    }
    setSecondsLeft(left);
    timer = setTimeout(tick, 1000);
  };

  return {
    record: options.record,
    phase,
    secondsLeft,
    skipped,
    resumed() {
      if (phase() === 'resuming') setPhase('pending');
    },
    arm() {
      if (phase() !== 'pending') return;
      setSecondsLeft(seconds);
      setPhase('counting');
      timer = setTimeout(tick, 1000);
    },
    disarm() {
      if (phase() !== 'counting') return;
      stopTimer();
      setPhase('pending');
    },
    cancel() {
      const p = phase();
      if (p !== 'resuming' && p !== 'counting' && p !== 'pending') return;
      stopTimer();
      setPhase('idle');
      options.onSettle?.();
    },
    dismiss() {
      if (phase() === 'done') setPhase('idle');
    },
    drop() {
      stopTimer();
      setSkipped([]);
      setPhase('idle');
    },
    register(monitor, start) {
      panels.set(monitor, start);
      return () => {
        if (panels.get(monitor) === start) panels.delete(monitor);
      };
    },
  };
}

export const DisplayRestoreContext = createContext<DisplayRestore>();

/** The console's restore, or none (pages rendered without one restore nothing). */
export function useDisplayRestore(): DisplayRestore | undefined {
  return useContext(DisplayRestoreContext);
}
