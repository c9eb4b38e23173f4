// The page's round clock, made once at the root of the display and read by every countdown.
import { createContext, useContext, type JSX } from 'solid-js';
import { createRoundClock } from './createRoundClock';
import type { RoundClockDriver, RoundClockReading } from './driver';

export const RoundClockContext = createContext<RoundClockDriver>();

/** Makes the page's clock (under the display's query cache) for everything inside it. */
export function RoundClockProvider(props: { children: JSX.Element }): JSX.Element {
  const clock = createRoundClock();
  return <RoundClockContext.Provider value={clock}>{props.children}</RoundClockContext.Provider>;
}

/** The countdown's text and the draw cycle's state, as the page's clock has them. */
export function useRoundClock(): RoundClockReading {
  const clock = useContext(RoundClockContext);
  if (!clock) throw new Error('round clock missing');
  return { timer: clock.timer, state: clock.state };
}
