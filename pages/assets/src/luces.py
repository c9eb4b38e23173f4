#!/usr/bin/env python3
"""03-luces: a semi-transparent yellow burst of light, 1920 x 1080 at 1x, transparent ground.

Radial rays of uneven width and strength spread from the centre over a warm glow; the light
fades towards the edges so the picture blends when stretched over the stage.
usage: luces.py OUT.png [SCALE]
"""
import sys
import math

import numpy as np

from common import save_png, fast_blur, scale_arg, pixels

W, H = 1920, 1080


def main(out, s):
    w, h = pixels(W, s), pixels(H, s)
    rng = np.random.default_rng(3)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    cx, cy = w / 2, h / 2
    dx, dy = xx - cx, yy - cy
    r = np.sqrt(dx * dx + dy * dy)
    rn = r / math.hypot(cx, cy)               # 0 at the centre, 1 at the corners
    ang = np.arctan2(dy, dx)

    # rays: a set of angular bands with soft edges; wide main rays and thin secondary ones
    rays = np.zeros((h, w), np.float32)
    n_main = 18
    for i in range(n_main):
        a0 = (i + rng.uniform(-0.18, 0.18)) * 2 * math.pi / n_main
        width = rng.uniform(0.055, 0.11)
        strength = rng.uniform(0.65, 1.0)
        d = np.angle(np.exp(1j * (ang - a0)))  # wrapped angular distance
        # rays widen slightly with distance, so their edges stay soft far out
        wd = width * (0.7 + 0.3 * rn)
        rays += strength * np.clip(1 - (np.abs(d) / wd) ** 2, 0, 1) ** 1.5
    for i in range(36):
        a0 = rng.uniform(0, 2 * math.pi)
        width = rng.uniform(0.008, 0.022)
        d = np.angle(np.exp(1j * (ang - a0)))
        rays += rng.uniform(0.35, 0.6) * np.exp(-(d / width) ** 2)
    rays = np.clip(rays, 0, 1.2)

    # light falls off with distance; rays reach the edges, the glow stays central
    ray_alpha = rays * np.clip(1.05 - rn, 0, 1) ** 1.3 * 0.85
    ray_alpha *= np.clip(rn / 0.05, 0, 1) * 0.6 + 0.4
    glow = np.exp(-(rn / 0.34) ** 2) * 0.8 + np.exp(-(rn / 0.08) ** 2) * 0.3
    alpha = np.clip(ray_alpha + glow * (1 - ray_alpha), 0, 1)
    alpha = fast_blur(alpha, 2.5 * s)

    # colour: white-gold in the middle, warm yellow further out, a touch of amber at the tips
    t = np.clip(rn / 0.75, 0, 1)[..., None]
    core = np.array([1.0, 0.98, 0.82], np.float32)
    mid = np.array([1.0, 0.84, 0.16], np.float32)
    tip = np.array([1.0, 0.66, 0.04], np.float32)
    col = np.where(t < 0.35, core + (mid - core) * (t / 0.35), mid + (tip - mid) * ((t - 0.35) / 0.65))

    img = np.concatenate([col * alpha[..., None], alpha[..., None]], axis=2)
    save_png(img, out)


if __name__ == "__main__":
    main(sys.argv[1], scale_arg(sys.argv, 2))
