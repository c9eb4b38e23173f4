#!/usr/bin/env python3
"""Builds the display typeface files from the Bricolage Grotesque variable WOFF2
(SIL Open Font License 1.1) shipped by the npm package @fontsource-variable/bricolage-grotesque.

The source is the latin subset of its weight-axis file (optical size fixed at the display size 96).
Its weight axis (200-800) is limited to 200-700, so the result stays one variable upright face,
then written as TrueType (no flavour), WOFF and WOFF2.

usage: font.py SOURCE.woff2 OUT_DIR
"""
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

src, out = sys.argv[1], sys.argv[2]
font = TTFont(src, recalcTimestamp=False)
axes = {a.axisTag: (a.minValue, a.maxValue) for a in font["fvar"].axes}
assert set(axes) == {"wght"} and axes["wght"][0] <= 200 and axes["wght"][1] >= 700, axes
font = instancer.instantiateVariableFont(font, {"wght": (200, 700)}, updateFontNames=False)
# The source's names describe its old default (ExtraBold 800); the default is now Bold 700.
font["OS/2"].usWeightClass = 700
names = font["name"]
for rec in list(names.names):
    if rec.nameID in (16, 17, 21, 22):
        names.removeNames(nameID=rec.nameID)
for nid, text in ((1, "Bricolage Grotesque"), (2, "Bold"), (4, "Bricolage Grotesque Bold"),
                  (6, "BricolageGrotesque-Bold"), (25, "BricolageGrotesque")):
    names.setName(text, nid, 3, 1, 0x409)
    if names.getName(nid, 1, 0, 0):
        names.setName(text, nid, 1, 0, 0)
font.recalcTimestamp = False  # keep the source's date: rebuilding gives the same bytes
base = f"{out}/ClashDisplay-Variable"
for flavor, ext in ((None, "ttf"), ("woff", "woff"), ("woff2", "woff2")):
    font.flavor = flavor
    font.save(f"{base}.{ext}")
    print(f"wrote {base}.{ext}")
