// A tween kept to a frame rate: its progress held in steps of one frame, so that the compositor
// finds nothing changed between them and draws no frame. Where every frame costs a full-window
// copy on the CPU (the software drawing path), four displays tweening at 60 frames a second
// take both cores of a small PC; at 30 they take one.

/**
 * `keyframes` and `options` of one tween, the same tween drawn at most `fps` times a second:
 * over each 1/fps s its progress stays where the frame began (the first frame shows the start,
 * the end state comes at the end, as before). The tween's curve moves into the keyframes, where
 * it shapes the stepped progress; an effect-wide curve over three or more keyframes cannot move
 * there and the tween is left as it is. `fps` ≤ 0, a tween without a duration, or one shorter
 * than two frames: unchanged.
 */
export function atFrameRate(
  keyframes: Keyframe[],
  options: KeyframeAnimationOptions,
  fps: number,
): { keyframes: Keyframe[]; options: KeyframeAnimationOptions } {
  const duration = typeof options.duration === 'number' ? options.duration : 0;
  const frames = Math.round((duration * fps) / 1000);
  if (!(fps > 0) || frames < 2 || options.iterations !== undefined) return { keyframes, options };
  const curve = options.easing;
  let shaped = keyframes;
  if (curve && curve !== 'linear') {
    if (keyframes.length !== 2 || keyframes[0].easing !== undefined) return { keyframes, options };
    shaped = [{ ...keyframes[0], easing: curve }, keyframes[1]];
  }
  return { keyframes: shaped, options: { ...options, easing: `steps(${frames}, end)` } };
}
