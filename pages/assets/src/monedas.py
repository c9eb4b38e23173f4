#!/usr/bin/env python3
"""04-monedas: falling gold coins and chips, 1920 x 1080 at 1x, transparent ground.

Each piece is a tilted disc drawn in perspective: a shaded, reeded edge under a gold face with
a raised rim and a star (coins) or red inserts (chips). Pieces sit in three depths: small and
soft far away, middle, and a few large ones near the edges; the middle of the picture is kept
fairly clear for what is shown over it. Faint vertical trails suggest the fall.
The pieces are placed and drawn in 1x units; cairo maps them to the pixels of the scale asked.
usage: monedas.py OUT.png [SCALE]
"""
import sys
import math

import cairo
import numpy as np

from common import (new_surface, surf_to_np, save_png, over, colour_layer, blur,
                    fast_blur, star_path, sparkle, hex_rgb, scale_arg, pixels)

W, H = 1920, 1080


def set_frame(ctx, unit, cx, cy, rot, k, ox=0.0, oy=0.0, scaled=True):
    ctx.set_matrix(unit)
    ctx.translate(cx + ox, cy + oy)
    ctx.rotate(rot)
    if scaled:
        ctx.scale(1, k)


def gold_face_pattern(cx, cy, r, rot, light=1.0):
    """A linear gold gradient lit from the upper left, in picture coordinates."""
    g = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    stops = [(0.0, "#fff6c8"), (0.28, "#ffd65c"), (0.55, "#eaa926"), (0.8, "#c07f12"), (1.0, "#8d5508")]
    for p, c in stops:
        rr, gg, bb = hex_rgb(c)
        g.add_color_stop_rgb(p, min(1, rr * light), min(1, gg * light), min(1, bb * light))
    return g


def draw_piece(ctx, unit, cx, cy, r, rot, k, kind, rng):
    """One coin (kind 'coin') or chip (kind 'chip') at (cx, cy), radius r, turned by rot,
    its face squashed to k (1 = seen straight on). unit is the matrix from 1x units to pixels;
    the context is left with it."""
    thick = r * (0.13 if kind == "coin" else 0.17)
    d = thick * math.sqrt(max(0.0, 1 - k * k))

    # --- edge (the visible side of the disc)
    set_frame(ctx, unit, cx, cy, rot, k, scaled=False)
    edge = cairo.LinearGradient(-r, 0, r, 0)
    if kind == "coin":
        for p, c in [(0, "#6b3d03"), (0.18, "#c98a1a"), (0.42, "#ffe08a"), (0.62, "#d99a22"), (1, "#5a3202")]:
            edge.add_color_stop_rgb(p, *hex_rgb(c))
    else:
        for p, c in [(0, "#5a2c02"), (0.2, "#b97a12"), (0.45, "#f7cf6a"), (0.65, "#c88a18"), (1, "#4a2602")]:
            edge.add_color_stop_rgb(p, *hex_rgb(c))

    def edge_path():
        set_frame(ctx, unit, cx, cy, rot, k, scaled=False)
        ctx.move_to(r, 0)
        ctx.line_to(r, d)
        ctx.save()
        ctx.translate(0, d)
        ctx.scale(1, k)
        ctx.arc(0, 0, r, 0, math.pi)
        ctx.restore()
        ctx.line_to(-r, 0)
        ctx.save()
        ctx.scale(1, k)
        ctx.arc_negative(0, 0, r, math.pi, 0)
        ctx.restore()
        ctx.close_path()

    if d > 0.6:
        edge_path()
        ctx.set_source(edge)
        ctx.fill()
        # reeding (coins) or coloured segments (chips) along the edge
        ctx.save()
        edge_path()
        ctx.clip()
        set_frame(ctx, unit, cx, cy, rot, k, scaled=False)
        n = 34 if kind == "coin" else 8
        for i in range(n):
            th = (i + 0.5) * math.pi / n
            x = r * math.cos(th)
            yb = k * r * math.sin(th)
            if kind == "coin":
                ctx.move_to(x, yb - 1)
                ctx.line_to(x, yb + d + 1)
                ctx.set_source_rgba(0.25, 0.12, 0.0, 0.45)
                ctx.set_line_width(max(0.6, r * 0.022 * math.sin(th)))
                ctx.stroke()
            elif i % 2 == 0:
                th2 = (i + 1.5) * math.pi / n
                x2 = r * math.cos(min(th2, math.pi))
                ctx.rectangle(min(x, x2), -r, abs(x2 - x), 3 * r)
                ctx.set_source_rgba(*hex_rgb("#b3101f"), 0.85)
                ctx.fill()
        ctx.restore()

    # --- face
    # gradient in picture space: lock the pattern before rotating
    ctx.set_matrix(unit)
    ctx.translate(cx, cy)
    ctx.set_source(gold_face_pattern(0, 0, r, rot))
    ctx.rotate(rot)
    ctx.scale(1, k)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.fill()

    if kind == "chip":
        # red inserts round the face's edge
        for i in range(8):
            a0 = i * math.pi / 4 + 0.12
            ctx.new_path()
            ctx.arc(0, 0, r * 0.98, a0, a0 + 0.42)
            ctx.arc_negative(0, 0, r * 0.74, a0 + 0.42, a0)
            ctx.close_path()
            ctx.set_source_rgba(*hex_rgb("#c0121f"), 0.95)
            ctx.fill()
        ctx.set_line_width(r * 0.03)
        ctx.arc(0, 0, r * 0.66, 0, 2 * math.pi)
        ctx.set_source_rgba(*hex_rgb("#7a4306"), 0.8)
        ctx.stroke()
        ctx.set_line_width(r * 0.025)
        ctx.set_dash([r * 0.09, r * 0.07])
        ctx.arc(0, 0, r * 0.57, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.95, 0.75, 0.7)
        ctx.stroke()
        ctx.set_dash([])
    else:
        # raised rim: a groove (dark above, light below) inside the edge
        ctx.set_line_width(r * 0.045)
        set_frame(ctx, unit, cx, cy, rot, k, -r * 0.02, -r * 0.02)
        ctx.arc(0, 0, r * 0.84, 0, 2 * math.pi)
        ctx.set_source_rgba(0.42, 0.22, 0.0, 0.7)
        ctx.stroke()
        set_frame(ctx, unit, cx, cy, rot, k, r * 0.02, r * 0.02)
        ctx.arc(0, 0, r * 0.84, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.96, 0.78, 0.75)
        ctx.stroke()
        # dots between rim and field
        set_frame(ctx, unit, cx, cy, rot, k)
        for i in range(24):
            a = i * 2 * math.pi / 24
            ctx.arc(r * 0.92 * math.cos(a), r * 0.92 * math.sin(a), r * 0.022, 0, 2 * math.pi)
            ctx.new_sub_path()
        ctx.set_source_rgba(0.55, 0.3, 0.02, 0.6)
        ctx.fill()

    # raised star: shadow, highlight, then the star itself
    sr = r * (0.5 if kind == "coin" else 0.4)
    for (ox, oy), src in (((r * 0.035, r * 0.045), (0.38, 0.2, 0.0, 0.8)),
                          ((-r * 0.025, -r * 0.03), (1, 0.98, 0.85, 0.9))):
        set_frame(ctx, unit, cx, cy, rot, k, ox, oy)
        star_path(ctx, 0, 0, sr, sr * 0.45)
        ctx.set_source_rgba(*src)
        ctx.fill()
    ctx.set_matrix(unit)
    ctx.translate(cx, cy)
    g = cairo.LinearGradient(-sr, -sr, sr, sr)
    for p, c in [(0, "#ffe58a"), (0.5, "#f0b12c"), (1, "#b06e0a")]:
        g.add_color_stop_rgb(p, *hex_rgb(c))
    ctx.set_source(g)
    ctx.rotate(rot)
    ctx.scale(1, k)
    star_path(ctx, 0, 0, sr, sr * 0.45)
    ctx.fill()

    # sheen: a soft white spot on the upper left of the face
    ctx.set_matrix(unit)
    ctx.translate(cx, cy)
    sheen = cairo.RadialGradient(-r * 0.35, -r * 0.4, 0, -r * 0.35, -r * 0.4, r * 0.95)
    sheen.add_color_stop_rgba(0, 1, 1, 0.95, 0.55)
    sheen.add_color_stop_rgba(0.5, 1, 1, 0.9, 0.12)
    sheen.add_color_stop_rgba(1, 1, 1, 0.9, 0.0)
    ctx.set_source(sheen)
    ctx.rotate(rot)
    ctx.scale(1, k)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_matrix(unit)


def centre_weight(x, y):
    """How welcome a piece is at (x, y): low in the middle band, full near the edges."""
    ex = abs(x - W / 2) / (W / 2)
    ey = abs(y - H * 0.55) / (H / 2)
    e = max(ex ** 1.3, ey ** 1.6 * 0.9)
    return 0.04 + 0.96 * min(1.0, e / 0.62)


def place(rng, n, rmin, rmax, taken, spacing):
    out = []
    tries = 0
    while len(out) < n and tries < 20000:
        tries += 1
        r = rng.uniform(rmin, rmax)
        x = rng.uniform(-0.3 * r, W + 0.3 * r)
        y = rng.uniform(-0.3 * r, H + 0.3 * r)
        if rng.uniform() > centre_weight(x, y):
            continue
        if r > 30 and 560 < x < 1360 and 300 < y < 820:
            continue  # keep the big pieces off the middle, where the word and amount sit
        if any(math.hypot(x - tx, y - ty) < (r + tr) * spacing for tx, ty, tr in taken):
            continue
        taken.append((x, y, r))
        out.append((x, y, r))
    return out


def render_layer(pieces, rng, s):
    surf, ctx = new_surface(pixels(W, s), pixels(H, s))
    unit = cairo.Matrix(s, 0, 0, s, 0, 0)
    ctx.set_matrix(unit)
    for x, y, r in pieces:
        rot = rng.uniform(-math.pi, math.pi)
        k = rng.uniform(0.22, 0.97)
        kind = "chip" if rng.uniform() < 0.28 else "coin"
        draw_piece(ctx, unit, x, y, r, rot, k, kind, rng)
    return surf_to_np(surf)


def trail(layer, length, s):
    """A faint streak above each piece, fading upwards: shifted copies of its shape
    (length in pixels)."""
    a = blur(layer[..., 3], 1.5 * s)
    t = np.zeros_like(a)
    steps = 14
    for j in range(1, steps + 1):
        dy = int(round(j * length / steps))
        shifted = np.zeros_like(a)
        shifted[:-dy] = a[dy:]
        t = np.maximum(t, shifted * (1 - j / (steps + 1)) ** 1.5)
    # narrower than the piece: keep the middle of the streak
    t = np.clip(blur(t, 2.0 * s) * 1.1 - 0.1, 0, 1)
    return np.clip(t - layer[..., 3], 0, 1)


def main(out, s):
    rng = np.random.default_rng(11)
    taken = []
    near = place(rng, 7, 78, 118, taken, 0.95)
    mid = place(rng, 26, 34, 62, taken, 0.9)
    far = place(rng, 40, 14, 28, taken, 0.8)

    img = np.zeros((pixels(H, s), pixels(W, s), 4), np.float32)
    # Each depth: its pieces, how out of focus they are (blur sigma), the blur of their contact
    # shadow, their brightness and the length of their trails. The middle pieces' blur is the
    # smallest the three box passes of blur() make at 1x (radius 1, sigma 1.4): asking for less
    # there would still give that at 1x but a sharper layer at 2x.
    depths = ((far, 2.4, 10.8, 0.72, 40), (mid, 1.4, 7.4, 0.92, 70), (near, 0.0, 6.0, 1.0, 110))
    for pieces, soft, shadow, dim, tlen in depths:
        layer = render_layer(pieces, rng, s)
        if soft:
            layer = blur(layer, soft * s)
        layer *= dim
        tr = trail(layer, tlen * s, s)
        img = over(img, colour_layer(tr, (1.0, 0.84, 0.4), 0.2))
        # soft contact shadow so pieces read against the light behind them
        sh = fast_blur(layer[..., 3], shadow * s)
        sh = np.roll(np.roll(sh, pixels(8, s), axis=0), pixels(5, s), axis=1)
        img = over(img, colour_layer(sh, (0.12, 0.05, 0.0), 0.35))
        img = over(img, layer)

    # glints on some of the larger pieces
    for x, y, r in near + mid[:8]:
        if rng.uniform() < 0.7:
            img = sparkle(img, (x - r * 0.35) * s, (y - r * 0.3) * s, r * s * rng.uniform(0.55, 0.85), 0.9)

    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1], scale_arg(sys.argv, 2))
