// The page's round clock under the current owner: fed the pending game and the offset from the
// display's cache, and gone with its owner.
import { createEffect, on, onCleanup } from 'solid-js';
import { useDisplayQueryClient } from '../data/context';
import { createQueryData } from '../data/createQueryData';
import type { Game } from '../data/models';
import { displayKeys } from '../data/queryKeys';
import type { ClockEvent } from './drawCycle';
import { RoundClockDriver } from './driver';

/** One per page (RoundClockProvider makes it); `onEvent` hears what the draw cycle does. */
export function createRoundClock(onEvent?: (e: ClockEvent) => void): RoundClockDriver {
  const client = useDisplayQueryClient();
  const pending = createQueryData<Game | null>(displayKeys.pendingGame(), null);
  const offset = createQueryData<number>(displayKeys.offset(), 0);
  const clock = new RoundClockDriver({ client, offset, onEvent });
  createEffect(() => {
    const game = pending();
    if (game) clock.receivePending(game);
  });
  createEffect(on(offset, (_, previous) => clock.offsetChanged(previous ?? 0), { defer: true }));
  onCleanup(() => clock.dispose());
  return clock;
}
