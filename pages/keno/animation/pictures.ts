// Pictures decoded ahead of their first frame on screen. The engine decodes an image when it
// first draws it, so a large picture that appears all at once (the winner overlay) would pay
// its decode inside that frame; decoded beforehand, the frame only draws it.

/** Asks for every picture to be decoded now (after it loads); failures are the picture's own. */
export function predecode(pictures: Iterable<HTMLImageElement>): Promise<void> {
  return Promise.all(
    [...pictures].map((img) => (typeof img.decode === 'function' ? img.decode().catch(() => undefined) : undefined)),
  ).then(() => undefined);
}
