// Display entry: one query cache and one round clock for the page, the screen, and no input;
// the console hears what the display is doing.
import '../shared/styles.css';
import './keno.css';
import { createSignal, onCleanup } from 'solid-js';
import { render } from 'solid-js/web';
import { currentLabel, emitTo, frameCeiling, hostReady } from '@shared/host';
import { DISPLAY_STATE_EVENT } from '@shared/displayState';
import { AnimatorContext, cappedAnimator, webAnimator } from './animation/animator';
import { RoundClockProvider, useRoundClock } from './clock/context';
import { Display } from './components/Display';
import { DisplayQueryContext } from './data/context';
import { createDisplayQueryClient } from './data/queryClient';
import { displayServices } from './data/services';
import { ignoreInput } from './input';
import { afterAnswer, NO_REQUESTS } from './report/stateReport';
import { reportDisplayState } from './report/stateReporter';
import { watchedServices } from './report/watchedServices';

const [health, setHealth] = createSignal(NO_REQUESTS);
const client = createDisplayQueryClient(
  watchedServices(displayServices, (ok) => setHealth((h) => afterAnswer(h, ok, Date.now()))),
);
// Refetch on the page becoming visible again and on reconnecting.
client.mount();
ignoreInput();

/** Reports the page's state to the console, from the cache and the page's clock. */
function StateReport(): null {
  // To this window's own label: the panel that projects it listens there, and takes a report
  // only when the host stamps it with this window's label as its sender.
  const stop = reportDisplayState(client, useRoundClock(), health, (report) => {
    hostReady()
      .then(() => emitTo(currentLabel(), DISPLAY_STATE_EVENT, report))
      .catch(() => undefined);
  });
  onCleanup(stop);
  return null;
}

render(
  () => (
    <DisplayQueryContext.Provider value={client}>
      <RoundClockProvider>
        <AnimatorContext.Provider value={cappedAnimator(webAnimator, frameCeiling)}>
          <Display />
        </AnimatorContext.Provider>
        <StateReport />
      </RoundClockProvider>
    </DisplayQueryContext.Provider>
  ),
  document.getElementById('root')!,
);
