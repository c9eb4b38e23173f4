#!/usr/bin/env python3
"""01-jackpot: the word JACKPOT in gold relief letters, 2560 x 544, transparent ground.

Layers, bottom to top: soft dark shadow, a thick near-black outline, a bevelled dark-gold
rim, the gold face (metallic bands), a chiselled emboss lit from the upper left, a glossy
upper highlight, and a few glints.
usage: jackpot.py OUT.png
"""
import sys
import math

import cairo
import numpy as np

from common import (new_surface, surf_to_np, save_png, over, add, colour_layer, blur,
                    fast_blur, emboss, layout, glyph_bounds, text_path, sparkle, hex_rgb)

W, H = 2560, 544
OUTLINE = 30      # px of the dark outline around the letters
RIM = 14          # px of the gold rim between outline and face


def mask_of(draw):
    s, ctx = new_surface(W, H)
    ctx.set_source_rgb(1, 1, 1)
    draw(ctx)
    return surf_to_np(s)[..., 3]


def main(out):
    font, placed, adv, upm = layout("JACKPOT", 700, tracking=0.035)
    xmin, ymin, xmax, ymax = glyph_bounds(font, placed)
    # fit: letters (with outline) inside the picture, leaving room for the shadow
    scale = min((W - 2 * (OUTLINE + 70)) / (xmax - xmin), (H - 2 * (OUTLINE + 44)) / (ymax - ymin))
    tw, th = (xmax - xmin) * scale, (ymax - ymin) * scale
    x0 = (W - tw) / 2 - xmin * scale
    baseline = (H + th) / 2 + ymin * scale - 8

    def letters(ctx, grow=0.0):
        text_path(ctx, font, placed, x0, baseline, scale)
        if grow > 0:
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.set_line_width(grow * 2)
            ctx.fill_preserve()
            ctx.stroke()
        else:
            ctx.fill()

    face = mask_of(lambda c: letters(c))
    rim = mask_of(lambda c: letters(c, RIM))
    outline = mask_of(lambda c: letters(c, RIM + OUTLINE))

    yy = np.linspace(0, 1, H, dtype=np.float32)[:, None] * np.ones((1, W), np.float32)
    top = baseline - th
    t = np.clip((np.arange(H, dtype=np.float32)[:, None] - top) / th, 0, 1) * np.ones((1, W), np.float32)

    img = np.zeros((H, W, 4), np.float32)

    # 1. drop shadow under everything
    sh = np.roll(fast_blur(outline, 18), 16, axis=0)
    img = over(img, colour_layer(sh, (0.05, 0.02, 0.0), 0.75))

    # 2. dark outline, warm near-black with a faint brown lift at the top
    ol = np.stack([0.16 - 0.1 * t, 0.07 - 0.05 * t, 0.01 + 0 * t], axis=2)
    img = over(img, np.concatenate([ol * outline[..., None], outline[..., None]], axis=2))

    # 3. rim: darker gold bevel, lit by the same light as the face
    rim_h = blur(rim, 5)
    rim_shade = emboss(rim_h, depth=14)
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
    hgt = blur(face, 7) * 0.6 + blur(face, 2.5) * 0.4
    sh_face = emboss(hgt, depth=13)
    fc = fc * (1 + 0.75 * np.clip(sh_face, -1, 0)[..., None])
    fc = fc + (1 - fc) * 1.1 * np.clip(sh_face, 0, 1)[..., None]
    # inner edge darkening so the face reads as set into the rim
    inner = np.clip(1 - blur(face, 2.2), 0, 1) * face
    fc = fc * (1 - 0.35 * inner[..., None])
    fc = np.clip(fc, 0, 1)
    img = over(img, np.concatenate([fc * face[..., None], face[..., None]], axis=2))

    # 6. gloss: a soft white sheen on the upper part of each letter
    shrunk = np.clip((blur(face, 7) - 0.72) / 0.28, 0, 1)
    gloss = shrunk * np.clip(1 - t / 0.44, 0, 1) ** 1.6 * 0.26
    img = add(img, colour_layer(gloss, (1.0, 0.98, 0.9)))

    # 7. glints on a few letter corners
    rng = np.random.default_rng(7)
    ys, xs = np.nonzero((sh_face > 0.3) & (face > 0.9) & (t < 0.3))
    if len(xs):
        picks = []
        for k in range(8):
            i = rng.integers(len(xs))
            if all(abs(xs[i] - px) > 260 for px, _ in picks):
                picks.append((xs[i], ys[i]))
        for px, py in picks[:5]:
            img = sparkle(img, px, py, rng.uniform(44, 70), 0.95)

    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1])
