#!/usr/bin/env python3
"""The norvik brand: a gold star ball beside the word mark "norvik" in bold white letters,
the dot of the i replaced by a small gold diamond.

Writes the word mark picture logo_norvik.png (722 x 162 at 1x, transparent ground, light
colours for the dark greens of the display) and the vector logo norvik_logo.svg (229 x 50; the
letters are outlines taken from the project's typeface, so the file needs no font).
usage: logo.py OUT.png OUT.svg [SCALE]
"""
import sys
import math

import cairo
import numpy as np
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.recordingPen import RecordingPen, DecomposingRecordingPen
from fontTools.pens.boundsPen import BoundsPen

from common import (new_surface, surf_to_np, save_png, over, colour_layer, fast_blur,
                    layout, glyph_bounds, text_path, star_path, hex_rgb, scale_arg, pixels)

WORD = "norvik"
WEIGHT = 700
TRACKING = -0.01
WHITE = "#fbfaf5"
GOLD_HI, GOLD_MID, GOLD_LO = "#ffe07a", "#f2b52c", "#c4820f"


def word_glyphs():
    font, placed, adv, upm = layout(WORD, WEIGHT, TRACKING)
    cmap = font.getBestCmap()
    names = [cmap[ord(c)] for c in WORD]
    i_idx = WORD.index("i")
    # the dot of the i: the contour of "i" that lies highest
    gs = font.getGlyphSet()
    rec = DecomposingRecordingPen(gs)
    gs[names[i_idx]].draw(rec)
    contours, cur = [], []
    for op, args in rec.value:
        cur.append((op, args))
        if op in ("closePath", "endPath"):
            contours.append(cur)
            cur = []
    def bounds(c):
        bp = BoundsPen(gs)
        RecordingPen.replay(type("R", (), {"value": c})(), bp)
        return bp.bounds
    dot = max((bounds(c) for c in contours), key=lambda b: b[1])
    # draw the word with a dotless i, and remember where the dot was
    names[i_idx] = cmap[0x131]
    font, placed, adv, upm = layout(WORD, WEIGHT, TRACKING, glyph_names=names)
    ix = placed[i_idx][1]
    dot_c = (ix + (dot[0] + dot[2]) / 2, (dot[1] + dot[3]) / 2)
    dot_r = max(dot[2] - dot[0], dot[3] - dot[1]) / 2
    xmin, ymin, xmax, ymax = glyph_bounds(font, placed)
    ymax = max(ymax, dot[3])
    return font, placed, (xmin, ymin, xmax, ymax), dot_c, dot_r


def geometry(w, h, pad):
    """Places mark and word inside w x h: returns mark centre/radius, text origin and scale."""
    font, placed, (xmin, ymin, xmax, ymax), dot_c, dot_r = word_glyphs()
    inner_h = h - 2 * pad
    mark_r = inner_h / 2
    gap = inner_h * 0.2
    # letters as tall as 0.8 of the mark (ascender to baseline), fitted to the width left
    scale = inner_h * 0.8 / (ymax - max(ymin, 0))
    avail = w - 2 * pad - 2 * mark_r - gap
    scale = min(scale, avail / (xmax - xmin))
    text_w = (xmax - xmin) * scale
    total = 2 * mark_r + gap + text_w
    left = (w - total) / 2
    mark_c = (left + mark_r, h / 2)
    x0 = left + 2 * mark_r + gap - xmin * scale
    # centre the letters' ascender-to-baseline box on the mark
    baseline = h / 2 + (ymax - max(ymin, 0)) * scale / 2
    return dict(font=font, placed=placed, mark_c=mark_c, mark_r=mark_r, x0=x0,
                baseline=baseline, scale=scale, dot=(x0 + dot_c[0] * scale, baseline - dot_c[1] * scale),
                dot_r=dot_r * scale)


def diamond(cx, cy, r):
    """A four-pointed gold spark (concave sides) in place of the i's dot."""
    pts = []
    for i in range(8):
        a = -math.pi / 2 + i * math.pi / 4
        rr = r if i % 2 == 0 else r * 0.42
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def mark_parts(cx, cy, r):
    """The star ball: outer disc, inner ring radius, star radii."""
    return dict(ring=r * 0.8, ring_w=r * 0.07, star_out=r * 0.56, star_in=r * 0.56 * 0.45)


# ---------------------------------------------------------------- raster word mark

def png(out, s, w=722, h=162):
    w, h = pixels(w, s), pixels(h, s)
    g = geometry(w, h, pad=9 * s)
    cx, cy = g["mark_c"]
    r = g["mark_r"]
    mp = mark_parts(cx, cy, r)
    surf, ctx = new_surface(w, h)

    # ball: gold disc with a spherical shading
    grad = cairo.RadialGradient(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r)
    grad.add_color_stop_rgb(0, *hex_rgb("#fff3c4"))
    grad.add_color_stop_rgb(0.35, *hex_rgb(GOLD_HI))
    grad.add_color_stop_rgb(0.75, *hex_rgb(GOLD_MID))
    grad.add_color_stop_rgb(1, *hex_rgb(GOLD_LO))
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(grad)
    ctx.fill()
    # inner ring and star in deep green, the brand's ground colour
    ctx.set_line_width(mp["ring_w"])
    ctx.arc(cx, cy, mp["ring"], 0, 2 * math.pi)
    ctx.set_source_rgb(*hex_rgb("#0b3d12"))
    ctx.stroke()
    star_path(ctx, cx, cy + r * 0.03, mp["star_out"], mp["star_in"])
    ctx.fill()

    # letters
    ctx.set_source_rgb(*hex_rgb(WHITE))
    text_path(ctx, g["font"], g["placed"], g["x0"], g["baseline"], g["scale"])
    ctx.fill()
    # gold spark over the i
    dx, dy = g["dot"]
    pts = diamond(dx, dy + g["dot_r"] * 0.12, g["dot_r"] * 1.3)
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    sg = cairo.LinearGradient(dx, dy - g["dot_r"], dx, dy + g["dot_r"])
    sg.add_color_stop_rgb(0, *hex_rgb(GOLD_HI))
    sg.add_color_stop_rgb(1, *hex_rgb(GOLD_MID))
    ctx.set_source(sg)
    ctx.fill()

    art = surf_to_np(surf)
    # a soft, low shadow keeps the mark crisp on lighter greens too
    sh = np.roll(fast_blur(art[..., 3], 2.5 * s), pixels(2, s), axis=0)
    img = colour_layer(sh, (0.0, 0.08, 0.02), 0.45)
    img = over(img, art)
    save_png(img, out)


# ---------------------------------------------------------------- vector logo

def svg(out, w=229, h=50):
    g = geometry(w, h, pad=2.5)
    cx, cy = g["mark_c"]
    r = g["mark_r"]
    mp = mark_parts(cx, cy, r)
    f = lambda v: f"{v:.2f}".rstrip("0").rstrip(".")

    gs = g["font"].getGlyphSet()
    pen = SVGPathPen(gs, ntos=f)
    for name, x in g["placed"]:
        tp = TransformPen(pen, (g["scale"], 0, 0, -g["scale"], g["x0"] + x * g["scale"], g["baseline"]))
        gs[name].draw(tp)
    letters = pen.getCommands()

    star = []
    for i in range(10):
        rr = mp["star_out"] if i % 2 == 0 else mp["star_in"]
        a = -math.pi / 2 + i * math.pi / 5
        star.append(f"{f(cx + rr * math.cos(a))} {f(cy + r * 0.03 + rr * math.sin(a))}")
    spark = " ".join(f"{f(x)} {f(y)}" for x, y in diamond(g["dot"][0], g["dot"][1] + g["dot_r"] * 0.12, g["dot_r"] * 1.3))

    doc = f"""<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <title>norvik</title>
  <defs>
    <radialGradient id="ball" cx="{f(cx - r * 0.35)}" cy="{f(cy - r * 0.4)}" r="{f(r * 1.35)}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#fff3c4"/>
      <stop offset="0.3" stop-color="{GOLD_HI}"/>
      <stop offset="0.7" stop-color="{GOLD_MID}"/>
      <stop offset="1" stop-color="{GOLD_LO}"/>
    </radialGradient>
    <linearGradient id="spark" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{GOLD_HI}"/>
      <stop offset="1" stop-color="{GOLD_MID}"/>
    </linearGradient>
  </defs>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="url(#ball)"/>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="{f(mp['ring'])}" fill="none" stroke="#0b1421" stroke-width="{f(mp['ring_w'])}"/>
  <polygon points="{' '.join(star)}" fill="#0b1421"/>
  <path d="{letters}" fill="{WHITE}"/>
  <polygon points="{spark}" fill="url(#spark)"/>
</svg>
"""
    with open(out, "w") as fh:
        fh.write(doc)
    print("wrote", out)


if __name__ == "__main__":
    png(sys.argv[1], scale_arg(sys.argv, 3))
    svg(sys.argv[2])
