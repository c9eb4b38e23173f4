#!/usr/bin/env bash
# Redraws the page artwork in pages/assets/ from the sources in pages/assets/src/:
#   01-jackpot.png 03-luces.png 04-monedas.png 05-rotonda.png logo_norvik.png norvik_logo.svg
# With --font it first rebuilds the display typeface files (ClashDisplay-Variable.woff2/.woff/.ttf)
# from the npm package named below (fetched with `npm pack` into a temporary folder; it is not
# a dependency of the project).
# Needs /usr/bin/python3 with fontTools, numpy and pycairo (python3-fonttools, python3-numpy,
# python3-cairo) and pngquant; --font also needs npm and python3-brotli.
# The outputs are committed: the normal build never runs this script.
set -euo pipefail
cd "$(dirname "$0")/.."
assets=pages/assets
src=$assets/src
py=/usr/bin/python3
# The drawing tools are not needed by the normal build, so they are installed here, on demand.
need=()
for p in python3-fonttools python3-numpy python3-cairo python3-brotli pngquant; do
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

for art in jackpot:01-jackpot luces:03-luces monedas:04-monedas rotonda:05-rotonda; do
  "$py" "$src/${art%%:*}.py" "$tmp/${art#*:}.png"
  pack "$tmp/${art#*:}.png" "$assets/${art#*:}.png"
done
"$py" "$src/logo.py" "$tmp/logo_norvik.png" "$assets/norvik_logo.svg"
pack "$tmp/logo_norvik.png" "$assets/logo_norvik.png"
