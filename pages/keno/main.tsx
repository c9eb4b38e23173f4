// Display entry: one query cache for the page, the screen, and no input.
import '../shared/styles.css';
import './keno.css';
import { render } from 'solid-js/web';
import { Display } from './components/Display';
import { DisplayQueryContext } from './data/context';
import { createDisplayQueryClient } from './data/queryClient';
import { ignoreInput } from './input';

const client = createDisplayQueryClient();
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
