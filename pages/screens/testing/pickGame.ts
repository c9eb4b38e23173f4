import { fireEvent, screen, within } from '@solidjs/testing-library';
import { settle } from './hostHelpers';

const press = (el: HTMLElement) => {
  fireEvent.pointerDown(el, { pointerType: 'mouse', button: 0 });
  fireEvent.pointerUp(el, { pointerType: 'mouse', button: 0 });
  fireEvent.click(el);
};

/** Opens the game select inside `container` (shown or not) and presses the option `name`. */
export async function pickGame(container: HTMLElement, name = 'VUZA4ZUV') {
  press(within(container).getByRole('button', { name: /juego/i, hidden: true }));
  press(await screen.findByRole('option', { name }));
  await settle();
}
