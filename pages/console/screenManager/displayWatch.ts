// A panel's live view of its display window: the reports the display sends to its own label,
// and a one-second clock that runs the countdown on and notices silence. A report counts only
// when the host says the display window itself sent it: any window may send to that label.
import { createEffect, createMemo, createSignal, on, onCleanup, type Accessor } from 'solid-js';
import { listen } from '@shared/host';
import { DISPLAY_STATE_EVENT, readDisplayStateReport } from '@shared/displayState';
import { displayLine, type DisplayLine, type Heard } from './displayLine';

/** The line is redrawn this often while a window is watched. */
export const LINE_EVERY_MS = 1000;

/** Follows the window labelled `label` (null: none); the line is null while there is none. */
export function createDisplayWatch(
  label: Accessor<string | null>,
  now: () => number = Date.now,
): Accessor<DisplayLine | null> {
  const [heard, setHeard] = createSignal<Heard | null>(null);
  const [since, setSince] = createSignal(0);
  const [clock, setClock] = createSignal(now());

  createEffect(
    on(label, (watched) => {
      setHeard(null);
      setSince(now());
      setClock(now());
      if (watched === null) return;
      let unlisten: (() => void) | null = null;
      let gone = false;
      listen(
        DISPLAY_STATE_EVENT,
        (e) => {
          if (e.sender !== watched) return;
          const report = readDisplayStateReport(e.payload);
          if (report && !gone) setHeard({ report, at: now() });
        },
        { target: watched },
      )
        .then((un) => (gone ? un() : (unlisten = un)))
        .catch(() => undefined);
      const ticker = setInterval(() => setClock(now()), LINE_EVERY_MS);
      onCleanup(() => {
        gone = true;
        clearInterval(ticker);
        unlisten?.();
      });
    }),
  );

  const line = createMemo(() => (label() === null ? null : displayLine(heard(), since(), clock())));
  return line;
}
