// Tells the console what this display is doing: at once on every change, and at least every
// REPORT_EVERY_MS while nothing changes, so that a silent display stands out.
import { createEffect, createRoot, createSignal, onCleanup, type Accessor } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import type { DisplayStateReport } from '@shared/displayState';
import type { RoundClockReading } from '../clock/driver';
import { DEFAULT_LAST_GAME, type LastGame } from '../data/models';
import { displayKeys } from '../data/queryKeys';
import { deriveReport, REPORT_EVERY_MS, reportChanged, type RequestHealth } from './stateReport';

export type ReportSink = (report: DisplayStateReport) => void;

/** Starts reporting what the page's cache and clock hold; the answer stops it. */
export function reportDisplayState(
  client: QueryClient,
  clock: RoundClockReading,
  health: Accessor<RequestHealth>,
  send: ReportSink,
  now: () => number = Date.now,
): () => void {
  return createRoot((dispose) => {
    const roundOf = () => (client.getQueryData<LastGame>(displayKeys.lastGame()) ?? DEFAULT_LAST_GAME).game.round;
    const lastGameHash = JSON.stringify(displayKeys.lastGame());
    const [round, setRound] = createSignal(roundOf());
    const unsubscribe = client.getQueryCache().subscribe((e) => {
      if (e.query.queryHash === lastGameHash) setRound(roundOf());
    });

    let sent: DisplayStateReport | null = null;
    let sentAt = 0;
    let latest: DisplayStateReport | null = null;
    let beat: ReturnType<typeof setTimeout> | undefined;
    const post = (report: DisplayStateReport) => {
      sent = report;
      sentAt = now();
      clearTimeout(beat);
      // Nothing changed for a while: the same state again, with the countdown as it is now.
      beat = setTimeout(() => latest && post(latest), REPORT_EVERY_MS);
      send(report);
    };

    createEffect(() => {
      latest = deriveReport({
        clock: clock.state(),
        timer: clock.timer(),
        round: round(),
        health: health(),
      });
      if (reportChanged(sent, latest, now() - sentAt)) post(latest);
    });

    onCleanup(() => {
      clearTimeout(beat);
      unsubscribe();
    });
    return dispose;
  });
}
