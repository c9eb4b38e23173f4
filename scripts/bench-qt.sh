#!/usr/bin/env bash
# Qt 6.4 against Qt 6.8 on one virtual desktop, one after the other in one run: this machine's
# build (build/, Debian 12's Qt 6.4) and the Debian 13 build (build-debian13/, Qt 6.8, run inside
# the Debian 13 root of scripts/debian13.sh, on the same desktop and network namespace). The bench
# parts start-up and live (start → first paint, a display at rest, the draw's frame pacing, memory
# per display); BENCH_PARTS picks others. Prints both runs' rows side by side. As root.
# Needs both builds: VEXAL_PROFILE=test scripts/build.sh and scripts/debian13.sh test (or
# scripts/debian13.sh run env VEXAL_PROFILE=test scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build build-debian13; do
  [ -x "$b/bin/norvik-vexal" ] && [ -x "$b/bin/vexal-bench-bare-page" ] ||
    { echo "bench-qt: $b/ has no finished build with the bench helpers" >&2; exit 2; }
done
mkdir -p bench/out
export BENCH_PARTS="${BENCH_PARTS:-startup,live}"
# shellcheck disable=SC2016
exec scripts/isolated.sh bash -c '
  set -euo pipefail
  echo "== Qt 6.4 (Debian 12, build/)"
  BENCH_ROWS_OUT=bench/out/qt-6.4.json node bench/run.mjs
  echo "== Qt 6.8 (Debian 13, build-debian13/)"
  scripts/debian13.sh exec env BENCH_ROWS_OUT=bench/out/qt-6.8.json node bench/run.mjs
  echo
  node bench/lib/sideBySide.mjs "Qt 6.4.2 (Debian 12)" bench/out/qt-6.4.json "Qt 6.8.2 (Debian 13)" bench/out/qt-6.8.json
'
