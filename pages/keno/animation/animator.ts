// The seam between the components and the Web Animations API, so runs can be recorded in tests.
import { createContext, useContext } from 'solid-js';
import { atFrameRate } from './frameRate';

export interface AnimationHandle {
  cancel(): void;
}

export interface Animator {
  animate(el: Element, keyframes: Keyframe[], options: KeyframeAnimationOptions): AnimationHandle;
}

const inert: AnimationHandle = { cancel() {} };

/** element.animate: transforms and opacity run on the compositor. */
export const webAnimator: Animator = {
  animate(el, keyframes, options) {
    // An engine without the API shows the styled (final) state instead of failing.
    if (typeof el.animate !== 'function') return inert;
    return el.animate(keyframes, options);
  },
};

/**
 * `base` with every tween kept to `fps()` frames a second (read as each tween starts; 0 or less:
 * no ceiling).
 */
export function cappedAnimator(base: Animator, fps: () => number): Animator {
  return {
    animate(el, keyframes, options) {
      const capped = atFrameRate(keyframes, options, fps());
      return base.animate(el, capped.keyframes, capped.options);
    },
  };
}

export const AnimatorContext = createContext<Animator>(webAnimator);

export const useAnimator = (): Animator => useContext(AnimatorContext);

/** The animations of one run of a component; `undo` stops them all at once. */
export class AnimationRun {
  private handles: AnimationHandle[] = [];

  constructor(private readonly animator: Animator) {}

  play(el: Element, keyframes: Keyframe[], options: KeyframeAnimationOptions): void {
    this.handles.push(this.animator.animate(el, keyframes, options));
  }

  /** Cancelling drops every effect, so each property is back to its styled value at once. */
  undo(): void {
    for (const h of this.handles.splice(0)) h.cancel();
  }
}
