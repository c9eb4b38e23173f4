#!/usr/bin/env python3
"""01-jackpot: the word JACKPOT in gold relief letters, 1280 x 272 at 1x, transparent ground.

Layers, bottom to top: soft dark shadow, a thick near-black outline, a bevelled dark-gold
rim, the gold face (metallic bands), a chiselled emboss lit from the upper left, a glossy
upper highlight, and a few glints.
usage: jackpot.py OUT.png [SCALE]
"""
import sys

import cairo
import numpy as np

from common import (new_surface, surf_to_np, save_png, over, add, colour_layer, blur,
                    fast_blur, emboss, layout, glyph_bounds, text_path, sparkle, hex_rgb,
                    scale_arg, pixels)

W, H = 1280, 272
OUTLINE = 15      # width of the dark outline around the letters
RIM = 7           # width of the gold rim between outline and face
# The glints sit on the brightest corners of the letters' relief, found at this scale whatever
# the scale drawn, so every scale puts them in the same places.
GLINT_SCALE = 2


class Letters:
    """The word laid out in a picture drawn at scale s: pixel masks of its face grown by a width."""

    def __init__(self, s):
        self.s = s
        self.w, self.h = pixels(W, s), pixels(H, s)
        font, placed, adv, upm = layout("JACKPOT", 700, tracking=0.035)
        xmin, ymin, xmax, ymax = glyph_bounds(font, placed)
        # fit: letters (with outline) inside the picture, leaving room for the shadow
        self.scale = min((W - 2 * (OUTLINE + 35)) * s / (xmax - xmin),
                         (H - 2 * (OUTLINE + 22)) * s / (ymax - ymin))
        tw, self.th = (xmax - xmin) * self.scale, (ymax - ymin) * self.scale
        self.x0 = (self.w - tw) / 2 - xmin * self.scale
        self.baseline = (self.h + self.th) / 2 + ymin * self.scale - 4 * s
        self.font, self.placed = font, placed

    def mask(self, grow=0.0):
        surf, ctx = new_surface(self.w, self.h)
        ctx.set_source_rgb(1, 1, 1)
        text_path(ctx, self.font, self.placed, self.x0, self.baseline, self.scale)
        if grow > 0:
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.set_line_width(grow * 2 * self.s)
            ctx.fill_preserve()
            ctx.stroke()
        else:
            ctx.fill()
        return surf_to_np(surf)[..., 3]

    def band(self):
        """0 at the top of the letters, 1 at their baseline, for every pixel."""
        top = self.baseline - self.th
        rows = np.clip((np.arange(self.h, dtype=np.float32)[:, None] - top) / self.th, 0, 1)
        return rows * np.ones((1, self.w), np.float32)


def relief(face, s):
    """Shading of the face's chiselled relief (blurred height field, lit from the upper left)."""
    hgt = blur(face, 3.5 * s) * 0.6 + blur(face, 1.25 * s) * 0.4
    return emboss(hgt, depth=6.5 * s)


def glint_spots(rng, face, shade, t):
    """Up to five well spaced bright corners of the letters, in 1x units, from the face, its
    relief shading and its band drawn at GLINT_SCALE."""
    ys, xs = np.nonzero((shade > 0.3) & (face > 0.9) & (t < 0.3))
    picks = []
    if len(xs):
        for k in range(8):
            i = rng.integers(len(xs))
            if all(abs(xs[i] - px) > 130 * GLINT_SCALE for px, _ in picks):
                picks.append((xs[i], ys[i]))
    return [(px / GLINT_SCALE, py / GLINT_SCALE) for px, py in picks[:5]]


def main(out, s):
    g = Letters(s)
    face = g.mask()
    rim = g.mask(RIM)
    outline = g.mask(RIM + OUTLINE)
    t = g.band()

    img = np.zeros((g.h, g.w, 4), np.float32)

    # 1. drop shadow under everything
    sh = np.roll(fast_blur(outline, 9 * s), pixels(8, s), axis=0)
    img = over(img, colour_layer(sh, (0.05, 0.02, 0.0), 0.75))

    # 2. dark outline, warm near-black with a faint brown lift at the top
    ol = np.stack([0.16 - 0.1 * t, 0.07 - 0.05 * t, 0.01 + 0 * t], axis=2)
    img = over(img, np.concatenate([ol * outline[..., None], outline[..., None]], axis=2))

    # 3. rim: darker gold bevel, lit by the same light as the face
    rim_h = blur(rim, 2.5 * s)
    rim_shade = emboss(rim_h, depth=7 * s)
    rc = np.stack([0.62 + 0.25 * (1 - t), 0.38 + 0.2 * (1 - t), 0.05 + 0 * t], axis=2)
    rc = np.clip(rc * (1 + 0.9 * rim_shade[..., None]), 0, 1)
    img = over(img, np.concatenate([rc * rim[..., None], rim[..., None]], axis=2))

    # 4. gold face: metallic bands (bright top, dark horizon, warm bottom)
    stops = [(0.00, "#fff0b0"), (0.18, "#ffd65a"), (0.43, "#f0a81c"), (0.50, "#9c5504"),
             (0.555, "#d08a10"), (0.78, "#ffd044"), (1.00, "#8a4c03")]
    pos = np.array([p for p, _ in stops], np.float32)
    cols = np.array([hex_rgb(c) for _, c in stops], np.float32)
    fc = np.stack([np.interp(t, pos, cols[:, i]) for i in range(3)], axis=2)

    # 5. chiselled emboss from a blurred height field of the face
    sh_face = relief(face, s)
    fc = fc * (1 + 0.75 * np.clip(sh_face, -1, 0)[..., None])
    fc = fc + (1 - fc) * 1.1 * np.clip(sh_face, 0, 1)[..., None]
    # inner edge darkening so the face reads as set into the rim
    inner = np.clip(1 - blur(face, 1.1 * s), 0, 1) * face
    fc = fc * (1 - 0.35 * inner[..., None])
    fc = np.clip(fc, 0, 1)
    img = over(img, np.concatenate([fc * face[..., None], face[..., None]], axis=2))

    # 6. gloss: a soft white sheen on the upper part of each letter
    shrunk = np.clip((blur(face, 3.5 * s) - 0.72) / 0.28, 0, 1)
    gloss = shrunk * np.clip(1 - t / 0.44, 0, 1) ** 1.6 * 0.26
    img = add(img, colour_layer(gloss, (1.0, 0.98, 0.9)))

    # 7. glints on a few letter corners
    rng = np.random.default_rng(7)
    if s == GLINT_SCALE:
        spots = glint_spots(rng, face, sh_face, t)
    else:
        ref = Letters(GLINT_SCALE)
        ref_face = ref.mask()
        spots = glint_spots(rng, ref_face, relief(ref_face, GLINT_SCALE), ref.band())
    for px, py in spots:
        img = sparkle(img, px * s, py * s, rng.uniform(22, 35) * s, 0.95)

    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1], scale_arg(sys.argv, 2))
