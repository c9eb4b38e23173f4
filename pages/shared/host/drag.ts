import { getCurrentWindow } from './window';

/** Attribute that marks an element as the window's drag area. */
export const DRAG_REGION_ATTR = 'data-drag-region';

/**
 * How far (CSS px) the pointer moves with the button held before the press becomes a move of the
 * window. Until then the page keeps the pointer, so a second press can still make a double click;
 * once the window system moves the window it has the pointer and the page sees no more presses.
 */
export const DRAG_START_DISTANCE = 4;

/**
 * Two presses this close in time (ms), and in place (DRAG_START_DISTANCE), make a double click.
 * Counted here rather than read from the event's `detail`: the engine goes on counting (3, 4, …)
 * or starts again at 1 when a second double click follows the first soon, where a native title
 * bar takes every pair as a double click.
 */
export const DOUBLE_CLICK_MS = 500;

const onRegion = (target: EventTarget | null): boolean =>
  (target as HTMLElement | null)?.hasAttribute?.(DRAG_REGION_ATTR) ?? false;

/**
 * A primary-button press on an element marked with data-drag-region (on the element itself, not
 * on a child) moves the window once the pointer has moved DRAG_START_DISTANCE with the button
 * held; a double click there toggles maximisation, and a press after it starts afresh.
 */
export function installDragRegion(doc: Document = document): () => void {
  let pressedAt: { x: number; y: number } | null = null;
  // The last press that may still become the first of a double click.
  let firstPress: { x: number; y: number; t: number } | null = null;

  const onDown = (e: MouseEvent) => {
    if (e.button !== 0 || !onRegion(e.target)) return;
    e.preventDefault();
    const press = { x: e.screenX, y: e.screenY, t: performance.now() };
    const first = firstPress;
    if (
      first &&
      press.t - first.t <= DOUBLE_CLICK_MS &&
      Math.hypot(press.x - first.x, press.y - first.y) < DRAG_START_DISTANCE
    ) {
      firstPress = null;
      pressedAt = null;
      void getCurrentWindow()
        .toggleMaximize()
        .catch(() => undefined);
      return;
    }
    firstPress = press;
    pressedAt = { x: e.screenX, y: e.screenY };
  };
  const onMove = (e: MouseEvent) => {
    if (!pressedAt) return;
    // The button was let go where the page could not see it (outside the window).
    if ((e.buttons & 1) === 0) {
      pressedAt = null;
      return;
    }
    if (Math.hypot(e.screenX - pressedAt.x, e.screenY - pressedAt.y) < DRAG_START_DISTANCE) return;
    pressedAt = null;
    firstPress = null;
    void getCurrentWindow()
      .startDragging()
      .catch(() => undefined);
  };
  const onUp = () => {
    pressedAt = null;
  };

  doc.addEventListener('mousedown', onDown);
  doc.addEventListener('mousemove', onMove);
  doc.addEventListener('mouseup', onUp);
  return () => {
    doc.removeEventListener('mousedown', onDown);
    doc.removeEventListener('mousemove', onMove);
    doc.removeEventListener('mouseup', onUp);
  };
}
