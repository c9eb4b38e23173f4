import { getCurrentWindow } from './window';

/** Attribute that marks an element as the window's drag area. */
export const DRAG_REGION_ATTR = 'data-drag-region';

/**
 * A primary-button press on an element marked with data-drag-region (on the element
 * itself, not on a child) moves the window; a double click there toggles maximisation.
 */
export function installDragRegion(doc: Document = document): () => void {
  const onDown = (e: MouseEvent) => {
    const el = e.target as HTMLElement | null;
    if (e.button !== 0 || !el?.hasAttribute?.(DRAG_REGION_ATTR)) return;
    e.preventDefault();
    if (e.detail === 2)
      void getCurrentWindow()
        .toggleMaximize()
        .catch(() => undefined);
    else
      void getCurrentWindow()
        .startDragging()
        .catch(() => undefined);
  };
  doc.addEventListener('mousedown', onDown);
  return () => doc.removeEventListener('mousedown', onDown);
}
