#!/usr/bin/env bash
# Installs what is missing, then builds into build/ (VEXAL_BUILD_DIR): everything (pages, host,
# demo server, tests, bench helpers), or only the targets named on the command line.
# Usage: scripts/build.sh [TARGET…]
#   VEXAL_PROFILE=run      (default) the public SNTP server
#   VEXAL_PROFILE=test     the fake time server the end-to-end suites start on loopback
#   VEXAL_PROFILE=package  no tests, no bench helpers, installed under /usr; every build setting
#                          not given in VEXAL_CMAKE_ARGS takes its default (scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# Page dependencies: reinstall when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.vexal-lock; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.vexal-lock
fi

BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
BUILD_DIR="${VEXAL_BUILD_DIR:-build}"
case "${VEXAL_PROFILE:-run}" in
  test) PROFILE_ARGS=(-DVEXAL_SNTP_HOST=127.0.0.1 -DVEXAL_SNTP_PORT=12123) ;;
  package)
    # Linker hardening only: compile flags stay those of build/, whose objects ccache then reuses.
    PROFILE_ARGS=(-U 'VEXAL_*' -DVEXAL_BUILD_TESTS=OFF -DVEXAL_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
      "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now")
    ;;
  *) PROFILE_ARGS=(-DVEXAL_SNTP_HOST=pool.ntp.org -DVEXAL_SNTP_PORT=123) ;;
esac
# Compiles go through ccache, keyed on paths relative to the build folder: the package build
# (build-pkg/) reuses what build/ compiled with the same flags, and a fresh build/ what another
# checkout compiled.
LAUNCHER=()
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
# VEXAL_WINDOWS_TESTS=OFF: no mingw-w64 build of the platform layer, no Wine (install-deps.sh skips them too).
[ "${VEXAL_WINDOWS_TESTS:-}" = OFF ] && PROFILE_ARGS+=(-DVEXAL_WINDOWS_TESTS=OFF)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${LAUNCHER[@]}" "${PROFILE_ARGS[@]}" ${VEXAL_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
