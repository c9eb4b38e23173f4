#!/usr/bin/env python3
"""05-rotonda: a red ring of lights, 800 x 817, transparent ground.

A glossy red ring between two thin gold rims, with a chain of bright bulbs along its middle
(every other bulb a little dimmer, as in chasing marquee lights), a red haze around it and
a soft reflection under it.
usage: rotonda.py OUT.png
"""
import sys
import math

import cairo
import numpy as np

from common import (new_surface, surf_to_np, save_png, over, add, colour_layer, blur,
                    fast_blur, emboss, hex_rgb)

W, H = 800, 817
CX, CY = 400, 398
R_MID = 322        # centre line of the ring
BAND = 68          # width of the red band
RIM = 9            # width of each gold rim
BULBS = 28


def ring_mask(r_in, r_out):
    s, ctx = new_surface(W, H)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.arc(CX, CY, r_out, 0, 2 * math.pi)
    ctx.new_sub_path()
    ctx.arc(CX, CY, r_in, 0, 2 * math.pi)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    return surf_to_np(s)[..., 3]


def main(out):
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    dx, dy = xx - CX, yy - CY
    r = np.sqrt(dx * dx + dy * dy)
    ang = np.arctan2(dy, dx)
    # position across the band: -1 inner edge .. 1 outer edge
    u = (r - R_MID) / (BAND / 2)

    img = np.zeros((H, W, 4), np.float32)
    r_in, r_out = R_MID - BAND / 2, R_MID + BAND / 2
    whole = ring_mask(r_in - RIM, r_out + RIM)

    # red haze around the ring
    haze = fast_blur(whole, 26)
    img = over(img, colour_layer(haze, (0.9, 0.04, 0.06), 0.6))
    # dark shadow edge so the ring stands off what is behind it
    img = over(img, colour_layer(blur(whole, 5), (0.12, 0.0, 0.0), 0.7))

    # gold rims: a tube profile lit from the top left
    rims = ring_mask(r_in - RIM, r_in) + ring_mask(r_out, r_out + RIM)
    rim_shade = emboss(blur(rims, 2.2), light=(-0.5, -0.8, 0.5), depth=7)
    gold = np.array(hex_rgb("#e9b22c"), np.float32)
    rc = np.clip(gold * (1 + 1.1 * rim_shade[..., None]), 0, 1)
    img = over(img, np.concatenate([rc * rims[..., None], rims[..., None]], axis=2))

    # red band: rounded profile across its width, brighter towards the top left
    band = ring_mask(r_in, r_out)
    profile = np.sqrt(np.clip(1 - u * u, 0, 1))         # height across the band
    lit = np.clip(0.55 - 0.21 * (dy / R_MID) - 0.15 * (dx / R_MID), 0, 1)
    base = np.array(hex_rgb("#c20f1e"), np.float32)
    deep = np.array(hex_rgb("#4a0207"), np.float32)
    bright = np.array(hex_rgb("#ff3b3b"), np.float32)
    k = (profile * (0.55 + 0.45 * lit))[..., None]
    bc = deep + (base - deep) * np.clip(k * 1.6, 0, 1)
    bc = bc + (bright - bc) * np.clip((k - 0.62) * 2.2, 0, 1)
    # specular streak along the upper part of the tube
    glint = np.exp(-((u + 0.38) / 0.16) ** 2) * np.clip(-dy / R_MID * 0.7 + 0.45 - dx / R_MID * 0.35, 0, 1)
    bc = bc + (1 - bc) * (0.55 * glint)[..., None]
    img = over(img, np.concatenate([bc * band[..., None], band[..., None]], axis=2))

    # bulb sockets: dark gold cups under each bulb
    s, ctx = new_surface(W, H)
    for i in range(BULBS):
        a = -math.pi / 2 + i * 2 * math.pi / BULBS
        bx, by = CX + R_MID * math.cos(a), CY + R_MID * math.sin(a)
        ctx.arc(bx, by, 21, 0, 2 * math.pi)
        ctx.new_sub_path()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    cups = surf_to_np(s)[..., 3]
    cup_shade = emboss(blur(cups, 3), light=(0.5, 0.8, 0.5), depth=8)   # lit from inside: a recess
    cc = np.clip(np.array(hex_rgb("#8a5a10"), np.float32) * (1 + 1.2 * cup_shade[..., None]), 0, 1)
    img = over(img, np.concatenate([cc * cups[..., None], cups[..., None]], axis=2))

    # bulbs: hot white core, warm yellow body, wide glow; alternating brightness
    glow = np.zeros((H, W), np.float32)
    body = np.zeros((H, W), np.float32)
    core = np.zeros((H, W), np.float32)
    for i in range(BULBS):
        a = -math.pi / 2 + i * 2 * math.pi / BULBS
        bx, by = CX + R_MID * math.cos(a), CY + R_MID * math.sin(a)
        on = 1.0 if i % 2 == 0 else 0.72
        d2 = (xx - bx) ** 2 + (yy - by) ** 2
        body = np.maximum(body, on * np.clip((16.5 - np.sqrt(d2)) / 1.5, 0, 1))
        core += on * np.exp(-d2 / (2 * 6.5 ** 2))
        glow += on * np.exp(-d2 / (2 * 19 ** 2))
    # bulb glass: yellow with a brighter centre and a small reflection at the top left
    glass = np.zeros((H, W, 4), np.float32)
    gcol = np.array([1.0, 0.78, 0.22], np.float32)
    glass[..., :3] = body[..., None] * gcol
    glass[..., 3] = body
    img = over(img, glass)
    img = add(img, colour_layer(np.clip(glow * 0.6, 0, 1), (1.0, 0.45, 0.12)))
    img = add(img, colour_layer(np.clip(core * 1.4, 0, 1), (1.0, 0.98, 0.9)))

    # small glass highlights
    s, ctx = new_surface(W, H)
    for i in range(BULBS):
        a = -math.pi / 2 + i * 2 * math.pi / BULBS
        bx, by = CX + R_MID * math.cos(a), CY + R_MID * math.sin(a)
        ctx.arc(bx - 6, by - 7, 3.6, 0, 2 * math.pi)
        ctx.new_sub_path()
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()
    img = over(img, surf_to_np(s))

    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1])
