#!/usr/bin/env bash
# Redraws the page artwork in pages/assets/ from the sources in pages/assets/src/:
#   01-jackpot.png 03-luces.png 04-monedas.png 05-rotonda.png logo_norvik.png norvik_logo.svg
# With --font it first rebuilds the display typeface files (ClashDisplay-Variable.woff2/.woff/.ttf)
# from the npm package named below (fetched with `npm pack` into a temporary folder; it is not
# a dependency of the project).
# Needs /usr/bin/python3 with fontTools, numpy and pycairo (python3-fonttools, python3-numpy,
# python3-cairo), pngquant and ImageMagick; --font also needs npm and python3-brotli.
# The outputs are committed: the normal build never runs this script. ImageMagick's `convert`
# (already needed by the e2e harness) resamples the pictures drawn larger than shown.
set -euo pipefail
cd "$(dirname "$0")/.."
assets=pages/assets
src=$assets/src
py=/usr/bin/python3
# The drawing tools are not needed by the normal build, so they are installed here, on demand.
need=()
for p in python3-fonttools python3-numpy python3-cairo python3-brotli pngquant imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
export PYTHONDONTWRITEBYTECODE=1
font_pkg=@fontsource-variable/bricolage-grotesque@5.3.0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${1:-}" = "--font" ]; then
  (cd "$tmp" && npm pack --silent "$font_pkg" >/dev/null && tar xzf ./*.tgz)
  "$py" "$src/font.py" "$tmp/package/files/bricolage-grotesque-latin-wght-normal.woff2" "$assets"
fi

# Smooth light and glows need many colours: quantise to a 256-colour palette with dithering,
# and keep full colour when the palette would hurt the picture.
pack() {
  local from=$1 to=$2
  if ! pngquant --quality=80-100 --speed 1 --strip --force --output "$to" -- "$from"; then
    convert "$from" -strip -define png:compression-level=9 "PNG32:$to"
  fi
  echo "$to: $(stat -c %s "$to") bytes"
}

# The displays are 1920x1080 TVs at a device pixel ratio of 1, and a page keeps every picture it
# paints decoded at its full size: a picture drawn larger than it is ever shown is resampled to
# its largest shown size, in its exact proportions (the layout stays the same to the pixel).
#   01-jackpot (drawn 2560x544): two thirds of the screen's width, 1280x272.
#   logo_norvik (drawn 1444x324): at most 604 px wide (the ball showcase; 250 in the header),
#   halved to 722x162, the smallest size of its proportions that is not smaller than that.
# The others are shown at their drawn size or larger.
fit() {
  local file=$1 size=$2
  convert "$file" -filter Lanczos -resize "$size!" "PNG32:$file.fit.png"
  mv "$file.fit.png" "$file"
}

for art in jackpot:01-jackpot luces:03-luces monedas:04-monedas rotonda:05-rotonda; do
  "$py" "$src/${art%%:*}.py" "$tmp/${art#*:}.png"
  [ "${art#*:}" = 01-jackpot ] && fit "$tmp/01-jackpot.png" 1280x272
  pack "$tmp/${art#*:}.png" "$assets/${art#*:}.png"
done
"$py" "$src/logo.py" "$tmp/logo_norvik.png" "$assets/norvik_logo.svg"
fit "$tmp/logo_norvik.png" 722x162
pack "$tmp/logo_norvik.png" "$assets/logo_norvik.png"
