#!/usr/bin/env python3
"""05-rotonda: a red ring of lights, 800 x 817 at 1x, transparent ground.

A glossy red ring between two thin gold rims, with a chain of bright bulbs along its middle
(every other bulb a little dimmer, as in chasing marquee lights), a red haze around it and
a soft reflection under it.
usage: rotonda.py OUT.png [SCALE]
"""
import sys
import math

import cairo
import numpy as np

from common import (new_surface, surf_to_np, save_png, over, add, colour_layer, blur,
                    fast_blur, emboss, hex_rgb, scale_arg, pixels)

W, H = 800, 817
CX, CY = 400, 398
R_MID = 322        # centre line of the ring
BAND = 68          # width of the red band
RIM = 9            # width of each gold rim
BULBS = 28


def bulb_centres(s):
    for i in range(BULBS):
        a = -math.pi / 2 + i * 2 * math.pi / BULBS
        yield i, CX * s + R_MID * s * math.cos(a), CY * s + R_MID * s * math.sin(a)


def main(out, s):
    w, h = pixels(W, s), pixels(H, s)
    cx, cy, r_mid = CX * s, CY * s, R_MID * s

    def ring_mask(r_in, r_out):
        surf, ctx = new_surface(w, h)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.arc(cx, cy, r_out, 0, 2 * math.pi)
        ctx.new_sub_path()
        ctx.arc(cx, cy, r_in, 0, 2 * math.pi)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        return surf_to_np(surf)[..., 3]

    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    dx, dy = xx - cx, yy - cy
    r = np.sqrt(dx * dx + dy * dy)
    # position across the band: -1 inner edge .. 1 outer edge
    u = (r - r_mid) / (BAND * s / 2)

    img = np.zeros((h, w, 4), np.float32)
    r_in, r_out = r_mid - BAND * s / 2, r_mid + BAND * s / 2
    rim = RIM * s
    whole = ring_mask(r_in - rim, r_out + rim)

    # red haze around the ring
    haze = fast_blur(whole, 26 * s)
    img = over(img, colour_layer(haze, (0.9, 0.04, 0.06), 0.6))
    # dark shadow edge so the ring stands off what is behind it
    img = over(img, colour_layer(blur(whole, 5 * s), (0.12, 0.0, 0.0), 0.7))

    # gold rims: a tube profile lit from the top left
    rims = ring_mask(r_in - rim, r_in) + ring_mask(r_out, r_out + rim)
    rim_shade = emboss(blur(rims, 2.2 * s), light=(-0.5, -0.8, 0.5), depth=7 * s)
    gold = np.array(hex_rgb("#e9b22c"), np.float32)
    rc = np.clip(gold * (1 + 1.1 * rim_shade[..., None]), 0, 1)
    img = over(img, np.concatenate([rc * rims[..., None], rims[..., None]], axis=2))

    # red band: rounded profile across its width, brighter towards the top left
    band = ring_mask(r_in, r_out)
    profile = np.sqrt(np.clip(1 - u * u, 0, 1))         # height across the band
    lit = np.clip(0.55 - 0.21 * (dy / r_mid) - 0.15 * (dx / r_mid), 0, 1)
    base = np.array(hex_rgb("#c20f1e"), np.float32)
    deep = np.array(hex_rgb("#4a0207"), np.float32)
    bright = np.array(hex_rgb("#ff3b3b"), np.float32)
    k = (profile * (0.55 + 0.45 * lit))[..., None]
    bc = deep + (base - deep) * np.clip(k * 1.6, 0, 1)
    bc = bc + (bright - bc) * np.clip((k - 0.62) * 2.2, 0, 1)
    # specular streak along the upper part of the tube
    glint = np.exp(-((u + 0.38) / 0.16) ** 2) * np.clip(-dy / r_mid * 0.7 + 0.45 - dx / r_mid * 0.35, 0, 1)
    bc = bc + (1 - bc) * (0.55 * glint)[..., None]
    img = over(img, np.concatenate([bc * band[..., None], band[..., None]], axis=2))

    # bulb sockets: dark gold cups under each bulb
    surf, ctx = new_surface(w, h)
    for i, bx, by in bulb_centres(s):
        ctx.arc(bx, by, 21 * s, 0, 2 * math.pi)
        ctx.new_sub_path()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    cups = surf_to_np(surf)[..., 3]
    cup_shade = emboss(blur(cups, 3 * s), light=(0.5, 0.8, 0.5), depth=8 * s)   # lit from inside: a recess
    cc = np.clip(np.array(hex_rgb("#8a5a10"), np.float32) * (1 + 1.2 * cup_shade[..., None]), 0, 1)
    img = over(img, np.concatenate([cc * cups[..., None], cups[..., None]], axis=2))

    # bulbs: hot white core, warm yellow body, wide glow; alternating brightness
    glow = np.zeros((h, w), np.float32)
    body = np.zeros((h, w), np.float32)
    core = np.zeros((h, w), np.float32)
    for i, bx, by in bulb_centres(s):
        on = 1.0 if i % 2 == 0 else 0.72
        d2 = (xx - bx) ** 2 + (yy - by) ** 2
        body = np.maximum(body, on * np.clip((16.5 * s - np.sqrt(d2)) / (1.5 * s), 0, 1))
        core += on * np.exp(-d2 / (2 * (6.5 * s) ** 2))
        glow += on * np.exp(-d2 / (2 * (19 * s) ** 2))
    # bulb glass: yellow with a brighter centre and a small reflection at the top left
    glass = np.zeros((h, w, 4), np.float32)
    gcol = np.array([1.0, 0.78, 0.22], np.float32)
    glass[..., :3] = body[..., None] * gcol
    glass[..., 3] = body
    img = over(img, glass)
    img = add(img, colour_layer(np.clip(glow * 0.6, 0, 1), (1.0, 0.45, 0.12)))
    img = add(img, colour_layer(np.clip(core * 1.4, 0, 1), (1.0, 0.98, 0.9)))

    # small glass highlights
    surf, ctx = new_surface(w, h)
    for i, bx, by in bulb_centres(s):
        ctx.arc(bx - 6 * s, by - 7 * s, 3.6 * s, 0, 2 * math.pi)
        ctx.new_sub_path()
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()
    img = over(img, surf_to_np(surf))

    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1], scale_arg(sys.argv, 2))
