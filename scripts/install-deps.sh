#!/usr/bin/env bash
# Installs every Debian package the build, the demo server, the test desktop and the Debian
# packages (cpack's DEB generator needs file and dpkg-dev; lintian checks them) need, and the
# cross compiler and Wine for the platform layer's Windows tests (not with VEXAL_WINDOWS_TESTS=OFF).
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format ccache
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev qt6-webengine-dev-tools libgl-dev
  libbrotli-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libssl-dev
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xauth xvfb
  openbox xcompmgr imagemagick x11-utils xdotool iproute2 util-linux acl passwd
  apparmor
  python3
  file lintian
  nodejs npm
)
# The bench's window paths helper (bench/paths/) shows its page through the QML WebEngineView
# item as well: the QML modules it loads at run time. Not for the package build (no bench).
if [ "${VEXAL_PROFILE:-run}" != package ]; then
  PKGS+=(qml6-module-qtwebengine qml6-module-qtquick qml6-module-qtqml-workerscript)
fi
if [ "${VEXAL_WINDOWS_TESTS:-ON}" != OFF ]; then
  PKGS+=(g++-mingw-w64-x86-64-posix googletest wine wine64)
fi

missing=()
for p in "${PKGS[@]}"; do
  # node/npm may come from outside Debian's packages on some machines: accept them on PATH.
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
