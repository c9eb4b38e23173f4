import { describe, expect, it } from 'vitest';
import { easeInOutTimeAt, progressSteps, progressTimeline, progressTransform, progressWidth } from './progress';

describe('progress bar fill', () => {
  it.each([
    ['04:00', 0],
    ['02:00', 50],
    ['03:00', 25],
    ['00:00', 100],
    ['00:30', 87.5],
    ['05:00', 0],
    ['100:00', 0],
  ])('%s → %d %%', (timer, width) => {
    expect(progressWidth(timer)).toBeCloseTo(width, 10);
    expect(progressTransform(timer)).toBe(`scaleX(${width / 100})`);
  });
});

/** cubic-bezier(0.4, 0, 0.2, 1) sampled along its parameter: [time, progress] pairs. */
const curve = Array.from({ length: 2001 }, (_, i) => {
  const u = i / 2000;
  const b = (p1: number, p2: number) => 3 * (1 - u) ** 2 * u * p1 + 3 * (1 - u) * u * u * p2 + u ** 3;
  return [b(0.4, 0.2), b(0, 1)];
});
const progressAt = (t: number) => curve.find(([x]) => x >= t)![1];

describe('ease-in-out inverse', () => {
  it.each([0, 0.1, 0.25, 0.5, 0.75, 0.9, 1])('progress %d is reached when the curve reaches it', (part) => {
    expect(progressAt(easeInOutTimeAt(part))).toBeCloseTo(part, 2);
  });
});

describe('progress bar steps', () => {
  const pixels = (frames: Keyframe[], barPx: number) =>
    frames.map((f) => Math.round(Number(/scaleX\((.*)\)/.exec(String(f.transform))![1]) * barPx));

  it.each([
    // from, to, bar width: the edge's whole pixels, in order
    [100 / 740, 103.1 / 740, 740, [100, 101, 102, 103, 103]],
    [0.5, 0.5 + 3 / 741, 741, [371, 372, 373, 374, 374]],
    [103.1 / 740, 100 / 740, 740, [103, 102, 101, 100, 100]],
  ])('%d → %d on %d px', (from, to, barPx, want) => {
    const frames = progressSteps(from, to, barPx);
    expect(pixels(frames, barPx)).toEqual(want);
    const offsets = frames.map((f) => f.offset as number);
    expect(offsets[0]).toBe(0);
    expect(offsets.at(-1)).toBe(1);
    expect([...offsets].sort((a, b) => a - b)).toEqual(offsets);
    // Each step lands when the eased edge crosses the middle of the pixel before it.
    for (let i = 1; i < frames.length - 1; i++) {
      const dir = Math.sign(want[i] - want[i - 1]);
      const edge = (from + (to - from) * progressAt(offsets[i])) * barPx;
      expect(edge).toBeCloseTo(want[i] - dir / 2, 1);
    }
    expect(frames.slice(0, -1).every((f) => f.easing === 'steps(1, end)')).toBe(true);
  });

  it.each([
    [0.25, 0.2503, 740],
    [0.5, 0.6, 0],
  ])('no steps when the edge stays on its pixel or the bar is not laid out (%d → %d on %d px)', (from, to, barPx) => {
    expect(progressSteps(from, to, barPx)).toEqual([]);
  });
});

describe('progress bar timeline', () => {
  it('sets each pixel at its step moment within the 0.3 s and ends on the target pixel', () => {
    const barPx = 1920;
    const from = 100 / 1920;
    const to = 108 / 1920;
    const timeline = progressTimeline(from, to, barPx);
    const frames = progressSteps(from, to, barPx);
    expect(timeline.map((s) => s.transform)).toEqual(frames.slice(1, -1).map((f) => f.transform));
    expect(timeline.map((s) => s.at)).toEqual(frames.slice(1, -1).map((f) => (f.offset as number) * 300));
    expect(timeline).toHaveLength(8);
    expect(timeline.at(-1)!.transform).toBe(`scaleX(${108 / 1920})`);
    expect(timeline.every((s) => s.at > 0 && s.at < 300)).toBe(true);
  });

  it('is empty when the edge stays on its pixel', () => {
    expect(progressTimeline(0.25, 0.2501, 1920)).toEqual([]);
  });
});
