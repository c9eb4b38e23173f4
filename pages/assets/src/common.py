"""Shared drawing helpers for the artwork generators.

Pictures are drawn with pycairo (vector shapes, gradients) and finished with numpy
(blurs, lighting, glows). Images are handled as float arrays of premultiplied RGBA in 0..1.
Letters come from the project's own typeface file (ClashDisplay-Variable.ttf beside this
folder), read with fontTools, so no system font is involved.

Each picture is laid out in units of its 1x size (one unit is one CSS pixel on the display).
Drawn at a scale s, it is s times as many pixels wide and high, and every length in it
(positions, radii, line widths, blur sigmas, the depth of its relief) is multiplied by s: a
drawing at 2 shows the same picture as one at 1, from four times the pixels.
"""
import os
import math

import cairo
import numpy as np
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
from fontTools.pens.basePen import BasePen
from fontTools.pens.transformPen import TransformPen

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_PATH = os.path.join(HERE, "..", "ClashDisplay-Variable.ttf")


# ---------------------------------------------------------------- surfaces and arrays

def scale_arg(argv, index):
    """The drawing scale given on the command line at argv[index] (1 when absent): the
    picture is drawn at that many pixels for each unit of its 1x size."""
    if len(argv) <= index:
        return 1
    v = float(argv[index])
    if v <= 0:
        raise SystemExit(f"scale must be positive, not {argv[index]}")
    return int(v) if v.is_integer() else v


def pixels(units, scale):
    """A length of whole pixels: `units` at the 1x size, drawn at `scale`."""
    return int(round(units * scale))


def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def surf_to_np(surface):
    """Cairo ARGB32 (premultiplied, BGRA in memory) -> float RGBA premultiplied."""
    surface.flush()
    h, w = surface.get_height(), surface.get_width()
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float32) / 255.0
    return bgra[..., [2, 1, 0, 3]].copy()


def np_to_surface(arr):
    h, w = arr.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = s.get_stride()
    data = np.ndarray((h, stride), dtype=np.uint8, buffer=s.get_data())
    px = (np.clip(arr, 0, 1) * 255 + 0.5).astype(np.uint8)[..., [2, 1, 0, 3]]
    data[:, : w * 4] = px.reshape(h, w * 4)
    s.mark_dirty()
    return s


def save_png(arr, path):
    """Writes premultiplied float RGBA as a straight-alpha 8-bit PNG (via cairo)."""
    a = np.clip(arr[..., 3:4], 0, 1)
    rgb = np.clip(arr[..., :3], 0, 1)
    rgb = np.minimum(rgb, a)  # keep it valid premultiplied data
    np_to_surface(np.concatenate([rgb, a], axis=2)).write_to_png(path)
    print("wrote", path)


def over(dst, src):
    """Porter-Duff source-over of premultiplied arrays (returns a new array)."""
    return src + dst * (1.0 - src[..., 3:4])


def add(dst, src):
    """Additive light: colour adds, alpha is the screen of both alphas."""
    out = dst.copy()
    out[..., :3] = dst[..., :3] + src[..., :3]
    out[..., 3] = 1.0 - (1.0 - dst[..., 3]) * (1.0 - src[..., 3])
    out[..., 3] = np.maximum(out[..., 3], np.max(out[..., :3], axis=2).clip(0, 1))
    return out


def colour_layer(mask, rgb, alpha=1.0):
    """Premultiplied layer of one colour through a coverage mask (H x W)."""
    a = np.clip(mask * alpha, 0, 1)[..., None]
    return np.concatenate([a * np.array(rgb, np.float32), a], axis=2)


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------- blurs

def _box(a, r, axis):
    if r < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad)
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, sigma):
    """Gaussian-like blur (three box passes per axis) of an H x W or H x W x C array."""
    if sigma <= 0.3:
        return a
    # box radius giving the same variance over three passes
    r = max(1, int(round((math.sqrt(4 * sigma * sigma + 1) - 1) / 2)))
    out = a.astype(np.float32)
    for _ in range(3):
        out = _box(out, r, 0)
        out = _box(out, r, 1)
    return out


def fast_blur(a, sigma, factor=4):
    """Large blurs on a downscaled copy, scaled back up (for soft glows)."""
    h, w = a.shape[:2]
    if sigma < 8 or factor <= 1:
        return blur(a, sigma)
    hs, ws = (h + factor - 1) // factor, (w + factor - 1) // factor
    pad = [(0, hs * factor - h), (0, ws * factor - w)] + [(0, 0)] * (a.ndim - 2)
    p = np.pad(a, pad)
    small = p.reshape(hs, factor, ws, factor, *a.shape[2:]).mean(axis=(1, 3))
    small = blur(small, sigma / factor)
    big = np.repeat(np.repeat(small, factor, axis=0), factor, axis=1)
    big = blur(big, factor * 0.6)
    return big[:h, :w]


# ---------------------------------------------------------------- lighting

def emboss(height, light=(-0.55, -0.7, 0.45), depth=6.0):
    """Lambert shading of a height field; returns (shade - flat), about -1..1."""
    gy, gx = np.gradient(height)
    nx, ny, nz = -gx * depth, -gy * depth, np.ones_like(height)
    n = np.sqrt(nx * nx + ny * ny + nz * nz)
    lx, ly, lz = light
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ln, ly / ln, lz / ln
    shade = (nx * lx + ny * ly + nz * lz) / n
    return shade - lz


# ---------------------------------------------------------------- letters

class CairoPen(BasePen):
    """Feeds glyph outlines into a cairo path (quadratic curves become cubics)."""

    def __init__(self, glyphset, ctx):
        super().__init__(glyphset)
        self.ctx = ctx

    def _moveTo(self, p):
        self.ctx.move_to(*p)

    def _lineTo(self, p):
        self.ctx.line_to(*p)

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*p1, *p2, *p3)

    def _closePath(self):
        self.ctx.close_path()


_FONTS = {}


def font_at(weight):
    """A static instance of the project's typeface at a weight (200-700)."""
    if weight not in _FONTS:
        f = TTFont(FONT_PATH)
        _FONTS[weight] = instancer.instantiateVariableFont(f, {"wght": weight})
    return _FONTS[weight]


def _pair_kerning(font):
    """Pair adjustments (x advance of the first glyph) from the GPOS pair lookups."""
    table = {}
    classes = []
    if "GPOS" not in font:
        return table, classes
    for lookup in font["GPOS"].table.LookupList.Lookup:
        subs = lookup.SubTable
        if lookup.LookupType == 9:
            subs = [s.ExtSubTable for s in subs if s.ExtensionLookupType == 2]
        elif lookup.LookupType != 2:
            continue
        for st in subs:
            if st.Format == 1:
                for first, ps in zip(st.Coverage.glyphs, st.PairSet):
                    for rec in ps.PairValueRecord:
                        v = getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0
                        table.setdefault((first, rec.SecondGlyph), v)
            elif st.Format == 2:
                classes.append(st)
    return table, classes


def kern(font, left, right):
    table, classes = font.__dict__.setdefault("_kern_cache", _pair_kerning(font))
    if (left, right) in table:
        return table[(left, right)]
    for st in classes:
        if left not in st.Coverage.glyphs:
            continue
        c1 = st.ClassDef1.classDefs.get(left, 0)
        c2 = st.ClassDef2.classDefs.get(right, 0)
        rec = st.Class1Record[c1].Class2Record[c2]
        v = getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0
        if v:
            return v
    return 0


def layout(text, weight, tracking=0.0, glyph_names=None):
    """Glyph names and x positions (font units) of a line of text, with pair kerning.
    Returns (font, [(glyph name, x)], total advance, units per em)."""
    font = font_at(weight)
    cmap = font.getBestCmap()
    names = glyph_names or [cmap[ord(c)] for c in text]
    hmtx = font["hmtx"]
    upm = font["head"].unitsPerEm
    x = 0.0
    out = []
    for i, g in enumerate(names):
        out.append((g, x))
        x += hmtx[g][0] + tracking * upm
        if i + 1 < len(names):
            x += kern(font, g, names[i + 1])
    x -= tracking * upm
    return font, out, x, upm


def glyph_bounds(font, placed):
    from fontTools.pens.boundsPen import BoundsPen
    gs = font.getGlyphSet()
    xmin = ymin = 1e9
    xmax = ymax = -1e9
    for g, x in placed:
        bp = BoundsPen(gs)
        gs[g].draw(bp)
        if bp.bounds:
            a, b, c, d = bp.bounds
            xmin, ymin, xmax, ymax = min(xmin, a + x), min(ymin, b), max(xmax, c + x), max(ymax, d)
    return xmin, ymin, xmax, ymax


def text_path(ctx, font, placed, x0, baseline, scale):
    """Adds the glyph outlines to ctx's path: origin (x0, baseline) in pixels, y downwards."""
    gs = font.getGlyphSet()
    for g, x in placed:
        pen = CairoPen(gs, ctx)
        tp = TransformPen(pen, (scale, 0, 0, -scale, x0 + x * scale, baseline))
        gs[g].draw(tp)


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def sparkle(arr, cx, cy, size, strength=1.0, rgb=(1.0, 0.97, 0.85)):
    """Adds a four-pointed glint of light centred on (cx, cy)."""
    h, w = arr.shape[:2]
    r = int(size * 1.2) + 2
    x0, x1 = max(0, int(cx - r)), min(w, int(cx + r))
    y0, y1 = max(0, int(cy - r)), min(h, int(cy + r))
    if x0 >= x1 or y0 >= y1:
        return arr
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
    dx, dy = np.abs(xx - cx) / size, np.abs(yy - cy) / size
    rays = np.exp(-dy * 60 - dx * 3.2) + np.exp(-dx * 60 - dy * 3.2)
    rays += 0.3 * np.exp(-np.abs(dx - dy) * 40 - (dx + dy) * 4.5)
    core = np.exp(-(dx * dx + dy * dy) * 30)
    halo = np.exp(-(dx * dx + dy * dy) * 5) * 0.35
    v = np.clip((rays + core + halo) * strength, 0, 1)
    layer = np.zeros((y1 - y0, x1 - x0, 4), np.float32)
    layer[..., :3] = v[..., None] * np.array(rgb, np.float32)
    layer[..., 3] = v
    arr[y0:y1, x0:x1] = add(arr[y0:y1, x0:x1], layer)
    return arr
