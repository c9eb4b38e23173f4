// The display's data and clock layer as its components hold it, without the DOM: the page's
// round clock read by its three countdowns, the draw components' run reader, the board,
// history, club and jackpot readers, and the overlay's announcer, each reporting what it
// would show.
import { createEffect, createMemo, on, type Accessor } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import { useDrawRun } from '../animation/drawRun';
import type { DrawRun } from '../animation/presenter';
import { createRoundClock } from '../clock/createRoundClock';
import type { ClockEvent } from '../clock/drawCycle';
import type { RoundClockDriver, RoundClockReading } from '../clock/driver';
import { createQueryData } from '../data/createQueryData';
import type { Club, Game, Jackpot, LastGame } from '../data/models';
import { displayKeys } from '../data/queryKeys';
import { useClub, useHistory, useJackpot, useLastGame } from '../data/readers';
import { WinnerAnnouncer } from '../look/announcer';
import { amountElements, fillPercentage, segments } from '../look/meter';
import { mountWith } from '../testing/mount';

/** One countdown of the page: what it reads, and the clock it reads, for checks. */
export interface RoundClockView extends RoundClockReading {
  clock: RoundClockDriver;
}

export interface ProbeListener {
  run(run: DrawRun): void;
  clock(e: ClockEvent): void;
  board(entry: LastGame): void;
  history(games: readonly Game[]): void;
  club(club: Club): void;
  announce(record: Jackpot): void;
  /** A clock's text changed. */
  timer(view: RoundClockView, text: string): void;
}

export interface PageProbe {
  lead: RoundClockView;
  others: RoundClockView[];
  offset: Accessor<number>;
  dispose(): void;
}

export function mountProbe(client: QueryClient, listen: ProbeListener): PageProbe {
  const { value, dispose } = mountWith(client, () => {
    // In the order the page mounts them: the clock, then strip, board, history, showcase, overlay.
    const clock = createRoundClock((e) => listen.clock(e));
    const countdown = (): RoundClockView => ({ timer: clock.timer, state: clock.state, clock });
    const draw = useDrawRun();
    const lead = countdown();
    const last = useLastGame();
    const history = useHistory();
    const historyClock = countdown();
    const progressClock = countdown();
    const club = useClub();
    const jackpot = useJackpot();
    const offset = createQueryData<number>(displayKeys.offset(), 0);
    for (const view of [lead, historyClock, progressClock])
      createEffect(on(view.timer, (text) => listen.timer(view, text), { defer: true }));
    createEffect(on(draw, (r) => listen.run(r)));
    createEffect(on(last, (e) => listen.board(e)));
    createEffect(on(history, (h) => listen.history(h)));
    // What the jackpot meter derives from the club, as it does.
    const meter = createMemo(() => [
      segments(fillPercentage(club().jackpot.value, club().jackpot.min)),
      amountElements(club().jackpot.value),
    ]);
    createEffect(on([club, meter], ([c]) => listen.club(c)));
    let record: Jackpot | null = null;
    const announcer = new WinnerAnnouncer((shown) => shown && record && listen.announce(record));
    createEffect(
      on(jackpot, (r) => {
        record = r;
        announcer.receive(r);
      }),
    );
    return { lead, others: [historyClock, progressClock], offset, announcer };
  });
  return {
    lead: value.lead,
    others: value.others,
    offset: value.offset,
    dispose: () => {
      value.announcer.dispose();
      dispose();
    },
  };
}
