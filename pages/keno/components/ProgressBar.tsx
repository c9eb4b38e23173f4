import { createEffect, on, onCleanup, type JSX } from 'solid-js';
import { EASE_IN_OUT_CSS, PROGRESS_MS, progressTimeline, progressTransform, progressWidth } from '../look/progress';

/** More pixel steps than frames in one move: the move is drawn as a plain curve. */
const MAX_STEPS = 18;

/**
 * The round's progress bar. The fill is a full-width bar on its own compositor layer, scaled
 * from its left edge, so a move needs no layout or paint in the page. A move of a few pixels
 * (each second's) holds the edge on whole pixels and steps it, with a timer per step, at the
 * moments the 0.3-s ease-in-out takes it across a pixel: between steps nothing runs, where an
 * animation would have the compositor wake for every frame of the 0.3 s. A longer move (a new
 * round emptying the bar) runs as an animation of the same curve on the compositor.
 *
 * `data-target` holds where the bar is going, from the moment the move starts.
 */
export function ProgressBar(props: { timer: string }): JSX.Element {
  let track!: HTMLDivElement;
  let fill!: HTMLDivElement;
  /** Width of the bar in device pixels; 0 until measured (and where nothing is laid out). */
  let barPx = 0;
  let shown: number | undefined;
  let move: Animation | undefined;
  let steps: ReturnType<typeof setTimeout>[] = [];

  const stop = () => {
    steps.forEach(clearTimeout);
    steps = [];
    move?.cancel();
    move = undefined;
  };

  const show = (transform: string) => {
    fill.style.transform = transform;
  };

  const place = (to: number) => {
    stop();
    if (barPx <= 0) {
      const target = progressTransform(props.timer);
      fill.dataset.target = target;
      show(target);
      return;
    }
    const from = shown;
    shown = to;
    const onPixel = (f: number) => `scaleX(${Math.round(f * barPx) / barPx})`;
    const target = onPixel(to);
    fill.dataset.target = target;
    const timeline = from === undefined ? [] : progressTimeline(from, to, barPx);
    if (timeline.length === 0) {
      show(target);
    } else if (timeline.length > MAX_STEPS && typeof fill.animate === 'function') {
      show(target);
      move = fill.animate([{ transform: onPixel(from!) }, { transform: target }], {
        duration: PROGRESS_MS,
        easing: EASE_IN_OUT_CSS,
      });
    } else {
      show(onPixel(from!));
      steps = timeline.map((step) => setTimeout(() => show(step.transform), step.at));
    }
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
  onCleanup(stop);

  return (
    <div ref={track} class="h-3 w-full overflow-hidden bg-white">
      <div ref={fill} data-testid="progress" class="progress-fill h-full w-full bg-[#fde047]" />
    </div>
  );
}
