import { createEffect, on, onCleanup, type JSX } from 'solid-js';
import { EASE_IN_OUT_CSS, PROGRESS_MS, progressSteps, progressTransform, progressWidth } from '../look/progress';

/** More pixel steps than frames in one move: the move is drawn as a plain curve. */
const MAX_STEPS = 18;

/**
 * The round's progress bar. The fill is a full-width bar on its own compositor layer, scaled
 * from its left edge, so a move needs no layout or paint in the page. A move of a few pixels
 * (each second's) holds the edge on whole pixels and steps it at the moments the 0.3-s
 * ease-in-out takes it across a pixel: the compositor then draws only the frames in which a
 * pixel changes, instead of every frame of the transition.
 */
export function ProgressBar(props: { timer: string }): JSX.Element {
  let track!: HTMLDivElement;
  let fill!: HTMLDivElement;
  /** Width of the bar in device pixels; 0 until measured (and where nothing is laid out). */
  let barPx = 0;
  let shown: number | undefined;
  let move: Animation | undefined;

  const place = (to: number) => {
    if (barPx <= 0) {
      fill.style.transform = progressTransform(props.timer);
      return;
    }
    const from = shown;
    shown = to;
    const onPixel = (f: number) => `scaleX(${Math.round(f * barPx) / barPx})`;
    fill.style.transform = onPixel(to);
    if (from === undefined || typeof fill.animate !== 'function') return;
    const steps = progressSteps(from, to, barPx);
    if (steps.length === 0) return;
    move?.cancel();
    move =
      steps.length > MAX_STEPS + 2
        ? fill.animate([{ transform: onPixel(from) }, { transform: onPixel(to) }], {
            duration: PROGRESS_MS,
            easing: EASE_IN_OUT_CSS,
          })
        : fill.animate(steps, { duration: PROGRESS_MS });
  };

  createEffect(
    on(
      () => props.timer,
      (timer) => place(progressWidth(timer) / 100),
    ),
  );

  if (typeof ResizeObserver !== 'undefined') {
    const observer = new ResizeObserver(() => {
      const r = track.getBoundingClientRect();
      const dpr = window.devicePixelRatio || 1;
      barPx = Math.round(r.right * dpr) - Math.round(r.left * dpr);
      shown = undefined;
      place(progressWidth(props.timer) / 100);
    });
    queueMicrotask(() => observer.observe(track));
    onCleanup(() => observer.disconnect());
  }
  onCleanup(() => move?.cancel());

  return (
    <div ref={track} class="h-3 w-full overflow-hidden bg-white">
      <div ref={fill} data-testid="progress" class="progress-fill h-full w-full bg-[#fde047]" />
    </div>
  );
}
