import { createEffect, createSignal, on, onCleanup, type Accessor } from 'solid-js';
import { useDisplayQueryClient } from '../data/context';
import { createQueryData } from '../data/createQueryData';
import type { Game } from '../data/models';
import { drawGateOf } from '../data/queryClient';
import { displayKeys } from '../data/queryKeys';
import { setLeadingClock } from '../report/leadingClock';
import { RoundClock, type ClockEvent, type ClockState } from './roundClock';
import { INITIAL_TIMER } from './tick';

export interface RoundClockView {
  /** Minutes and seconds left, as "04:00". */
  timer: Accessor<string>;
  /** The clock itself, for whoever checks what it holds. */
  clock: RoundClock;
}

/** One round clock for one consumer; `sync` marks the one that drives the draw cycle. */
export function createRoundClock(sync = false, onEvent?: (e: ClockEvent) => void): RoundClockView {
  const client = useDisplayQueryClient();
  const pending = createQueryData<Game | null>(displayKeys.pendingGame(), null);
  const offset = createQueryData<number>(displayKeys.offset(), 0);
  const [timer, setTimer] = createSignal(INITIAL_TIMER);
  const gate = sync ? drawGateOf(client) : undefined;
  const [state, setState] = createSignal<ClockState>('waiting');
  const events = (e: ClockEvent) => {
    if (e.type === 'state') setState(e.state);
    onEvent?.(e);
  };
  const clock = new RoundClock({ sync, client, offset, onTimer: setTimer, gate, onEvent: events });
  if (sync) {
    setLeadingClock(client, { state, timer });
    onCleanup(() => setLeadingClock(client, null));
  }
  createEffect(() => {
    const game = pending();
    if (game) clock.receivePending(game);
  });
  createEffect(on(offset, (_, previous) => clock.offsetChanged(previous ?? 0), { defer: true }));
  onCleanup(() => clock.dispose());
  return { timer, clock };
}
