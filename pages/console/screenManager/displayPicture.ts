// A recent picture of a display window, taken by the host while someone can see it: the
// console window is shown and the panel is the one on screen.
import { createEffect, createSignal, onCleanup, type Accessor } from 'solid-js';
import { invoke } from '@shared/host';

/** One picture every so often; the host takes it from the window's own content. */
export const PICTURE_EVERY_MS = 5000;

/** The host command that takes a small picture of a window: a data: URL, or null. */
export const CAPTURE_COMMAND = 'plugin:window|capture_preview';

/** Resolves once `url` is decoded and ready to paint (at once where the page cannot tell). */
function decoded(url: string): Promise<void> {
  const img = new Image();
  img.src = url;
  return typeof img.decode === 'function' ? img.decode().catch(() => undefined) : Promise.resolve();
}

/** The console page is shown (not minimized or hidden). */
export function createPageShown(): Accessor<boolean> {
  const [shown, setShown] = createSignal(document.visibilityState === 'visible');
  const update = () => setShown(document.visibilityState === 'visible');
  document.addEventListener('visibilitychange', update);
  onCleanup(() => document.removeEventListener('visibilitychange', update));
  return shown;
}

export interface PictureDeps {
  /** The window to take pictures of; null while none. */
  label: Accessor<string | null>;
  /** Someone can see the picture now. */
  seen: Accessor<boolean>;
  /** Wanted width in device pixels. */
  width: () => number;
}

/**
 * The latest picture of the window (a data: URL), or null until there is one. A picture of
 * an earlier window never shows for a later one; a failed capture clears the picture.
 */
export function createDisplayPicture(deps: PictureDeps): Accessor<string | null> {
  const [picture, setPicture] = createSignal<string | null>(null);
  let forLabel: string | null = null;

  createEffect(() => {
    const label = deps.label();
    if (label !== forLabel) {
      forLabel = label;
      setPicture(null);
    }
    if (label === null || !deps.seen()) return;
    let live = true;
    let busy = false;
    const take = () => {
      if (busy) return;
      busy = true;
      invoke<string | null>(CAPTURE_COMMAND, { label, width: Math.round(deps.width()) })
        .then(async (url) => {
          const next = typeof url === 'string' && url.startsWith('data:image/') ? url : null;
          // Decoded before it is shown, so the preview never blinks empty between pictures.
          if (next) await decoded(next);
          if (live) setPicture(next);
        })
        .catch(() => live && setPicture(null))
        .finally(() => (busy = false));
    };
    take();
    const timer = setInterval(take, PICTURE_EVERY_MS);
    onCleanup(() => {
      live = false;
      clearInterval(timer);
    });
  });
  return picture;
}
