// Display entry: one query cache for the page, the screen, and no input; the console hears
// what the display is doing.
import '../shared/styles.css';
import './keno.css';
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { currentLabel, emitTo, hostReady } from '@shared/host';
import { DISPLAY_STATE_EVENT } from '@shared/displayState';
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

render(
  () => (
    <DisplayQueryContext.Provider value={client}>
      <Display />
    </DisplayQueryContext.Provider>
  ),
  document.getElementById('root')!,
);

// To this window's own label: the panel that projects it listens there.
// eslint-disable-next-line solid/reactivity -- the accessor is handed on and read in the reporter's effect
reportDisplayState(client, health, (report) => {
  hostReady()
    .then(() => emitTo(currentLabel(), DISPLAY_STATE_EVENT, report))
    .catch(() => undefined);
});
