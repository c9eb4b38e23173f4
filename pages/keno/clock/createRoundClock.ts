import { createEffect, createSignal, onCleanup, type Accessor } from 'solid-js';
import { useDisplayQueryClient } from '../data/context';
import { createQueryData } from '../data/createQueryData';
import type { Game } from '../data/models';
import { GAME_PENDING, OFFSET } from '../data/queryClient';
import { RoundClock } from './roundClock';
import { INITIAL_TIMER } from './tick';

export interface RoundClockView {
  /** Minutes and seconds left, as "04:00". */
  timer: Accessor<string>;
}

/** One round clock for one consumer; `sync` marks the one that drives the draw cycle. */
export function createRoundClock(sync = false): RoundClockView {
  const client = useDisplayQueryClient();
  const pending = createQueryData<Game | null>(GAME_PENDING, null);
  const offset = createQueryData<number>(OFFSET, 0);
  const [timer, setTimer] = createSignal(INITIAL_TIMER);
  const clock = new RoundClock({ sync, client, offset, onTimer: setTimer });
  createEffect(() => {
    const game = pending();
    if (game) clock.receivePending(game);
  });
  onCleanup(() => clock.dispose());
  return { timer };
}
