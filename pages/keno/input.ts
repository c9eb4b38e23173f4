// The display has no controls: keyboard and mouse input does nothing, not even the
// browser's own actions (context menu, selection, dragging, scrolling, shortcuts).
const EVENTS = [
  'keydown',
  'keypress',
  'keyup',
  'mousedown',
  'mouseup',
  'click',
  'dblclick',
  'auxclick',
  'contextmenu',
  'wheel',
  'selectstart',
  'dragstart',
] as const;

export function ignoreInput(target: Document = document): () => void {
  const swallow = (e: Event) => {
    e.preventDefault();
    e.stopPropagation();
  };
  for (const type of EVENTS) target.addEventListener(type, swallow, { capture: true, passive: false });
  return () => {
    for (const type of EVENTS) target.removeEventListener(type, swallow, { capture: true });
  };
}
