#!/usr/bin/env bash
# Redraws the page artwork in pages/assets/ from the sources in pages/assets/src/:
#   01-jackpot.png 03-luces.png 04-monedas.png 05-rotonda.png logo_norvik.png, each also as
#   NAME@2x.png, and norvik_logo.svg
# With --font it first rebuilds the display typeface files (ClashDisplay-Variable.woff2/.woff/.ttf)
# from the npm package named below (fetched with `npm pack` into a temporary folder; it is not
# a dependency of the project).
# Needs /usr/bin/python3 with fontTools, numpy and pycairo (python3-fonttools, python3-numpy,
# python3-cairo), pngquant and ImageMagick; --font also needs npm and python3-brotli.
# The outputs are committed: the normal build never runs this script. ImageMagick's `convert`
# (already needed by the e2e harness) halves the pictures that are drawn only at 2x.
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

# Every picture of the display comes at two sizes: 1x (NAME.png) is its largest size shown on a
# TV 1920 px wide at a device pixel ratio of 1, and 2x (NAME@2x.png) twice that, for a TV 3840 px
# wide or a monitor scaled by more than 1; the page picks the variant by the device pixels the
# picture covers, so a 1080p TV decodes only the 1x ones.
#   01-jackpot 1280x272: two thirds of the screen's width.
#   03-luces, 04-monedas 1920x1080: cover the overlay's picture area, about 1920 px wide.
#   05-rotonda 800x817: shown at its own size.
#   logo_norvik 722x162: at most 604 px wide (the ball showcase; 250 in the header), the
#   smallest size of its proportions that is not smaller than that.
# The scripts take the scale to draw at and multiply every length of the picture by it, so both
# variants are the same picture at two resolutions. The JACKPOT word and the logo are drawn at
# 2x only, and their 1x is that drawing halved (Lanczos).
draw() {
  local script=$1 name=$2
  "$py" "$src/$script.py" "$tmp/$name.png" 1
  "$py" "$src/$script.py" "$tmp/$name@2x.png" 2
}
halve() {
  local name=$1 w h
  read -r w h <<<"$(identify -format '%w %h' "$tmp/$name@2x.png")"
  convert "$tmp/$name@2x.png" -filter Lanczos -resize "$((w / 2))x$((h / 2))!" "PNG32:$tmp/$name.png"
}

"$py" "$src/jackpot.py" "$tmp/01-jackpot@2x.png" 2
halve 01-jackpot
draw luces 03-luces
draw monedas 04-monedas
draw rotonda 05-rotonda
"$py" "$src/logo.py" "$tmp/logo_norvik@2x.png" "$assets/norvik_logo.svg" 2
halve logo_norvik
for name in 01-jackpot 03-luces 04-monedas 05-rotonda logo_norvik; do
  pack "$tmp/$name.png" "$assets/$name.png"
  pack "$tmp/$name@2x.png" "$assets/$name@2x.png"
done
