import { fireEvent, waitFor } from '@solidjs/testing-library';
import { settle } from './hostHelpers';

const press = (el: HTMLElement) => {
  fireEvent.pointerDown(el, { pointerType: 'mouse', button: 0 });
  fireEvent.pointerUp(el, { pointerType: 'mouse', button: 0 });
  fireEvent.click(el);
};

/** The game select's trigger inside `container` (the first one). */
export function selectTrigger(container: ParentNode): HTMLElement {
  const el = container.querySelector<HTMLElement>('button[aria-haspopup="listbox"]');
  if (!el) throw new Error('no game select here');
  return el;
}

/** Opens the game select inside `container` (shown or not) and presses the option `name`. */
export async function pickGame(container: ParentNode, name = 'VUZA4ZUV') {
  press(selectTrigger(container));
  const option = await waitFor(
    () => {
      const found = [...document.querySelectorAll<HTMLElement>('[role="option"]')].find((o) => o.textContent === name);
      if (!found) throw new Error(`no option ${name}`);
      return found;
    },
    { timeout: 5000 },
  );
  press(option);
  await settle();
}
