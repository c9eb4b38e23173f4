// An animator that records every animation instead of running it.
import type { Animator } from '../animation/animator';

export interface Recorded {
  el: Element;
  keyframes: Keyframe[];
  options: KeyframeAnimationOptions;
  cancelled: boolean;
}

export class RecordingAnimator implements Animator {
  readonly all: Recorded[] = [];

  animate(el: Element, keyframes: Keyframe[], options: KeyframeAnimationOptions) {
    const rec: Recorded = { el, keyframes, options, cancelled: false };
    this.all.push(rec);
    return { cancel: () => void (rec.cancelled = true) };
  }

  /** Animations not cancelled, on elements matching `selector`. */
  live(selector: string): Recorded[] {
    return this.all.filter((r) => !r.cancelled && r.el.matches(selector));
  }
}
