#!/usr/bin/env bash
# Draws the placeholder application icon and writes the packaging icon set into host/icons/:
# 32x32.png, 128x128.png, 128x128@2x.png, icon.ico, icon.icns, and hicolor/NxN.png (16 to 512,
# the sizes the Debian package installs under /usr/share/icons/hicolor).
# Needs ImageMagick (convert) and python3. The outputs are committed; run again only to redraw.
set -euo pipefail
cd "$(dirname "$0")/.."
out=host/icons
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 512 px master: dark rounded tile, gold ring, a "V" drawn as two strokes.
convert -size 512x512 xc:none \
  -fill '#14161f' -draw 'roundrectangle 16,16 495,495 96,96' \
  -fill none -stroke '#f2b705' -strokewidth 28 -draw 'circle 256,256 256,72' \
  -stroke '#f2b705' -strokewidth 44 -draw 'line 168,170 256,350' -draw 'line 344,170 256,350' \
  "$tmp/master.png"

# No time chunks: drawing again gives the same files.
png() { convert "$tmp/master.png" -resize "$1x$1" -define png:color-type=6 -define png:exclude-chunks=date,time "PNG32:$2"; }
png 32 "$out/32x32.png"
png 128 "$out/128x128.png"
png 256 "$out/128x128@2x.png"
png 16 "$tmp/16.png"; png 48 "$tmp/48.png"; png 64 "$tmp/64.png"; png 256 "$tmp/256.png"
convert "$tmp/16.png" "$out/32x32.png" "$tmp/48.png" "$tmp/64.png" "$out/128x128.png" "$tmp/256.png" "$out/icon.ico"
png 512 "$tmp/512.png"

# icns: the "icns" header followed by PNG-carrying entries (ic07 128, ic08 256, ic09 512).
/usr/bin/env python3 - "$out/icon.icns" "$out/128x128.png" "$tmp/256.png" "$tmp/512.png" <<'PY'
import struct, sys
dest, *pngs = sys.argv[1:]
entries = b""
for kind, path in zip((b"ic07", b"ic08", b"ic09"), pngs):
    data = open(path, "rb").read()
    entries += kind + struct.pack(">I", len(data) + 8) + data
open(dest, "wb").write(b"icns" + struct.pack(">I", len(entries) + 8) + entries)
PY
mkdir -p "$out/hicolor"
for n in 16 24 32 48 64 128 256 512; do png "$n" "$out/hicolor/${n}x${n}.png"; done
echo "icons written to $out"
