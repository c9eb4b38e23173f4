// Frame pacing in a page: requestAnimationFrame intervals recorded inside the page.

/** Records rAF deltas (ms) for `ms` milliseconds; resolves with the array. */
export function recordFrames(page, ms) {
  return page.evaluate(
    (ms) =>
      new Promise((resolve) => {
        const deltas = [];
        let last = null;
        const end = performance.now() + ms;
        const step = (t) => {
          if (last !== null) deltas.push(t - last);
          last = t;
          if (t < end) requestAnimationFrame(step);
          else resolve(deltas);
        };
        requestAnimationFrame(step);
      }),
    ms,
  );
}
