#!/usr/bin/env bash
# Prints the benchmark figures (bench/run.mjs): start-up against a bare Qt WebEngine window,
# CPU at rest, frame pacing through a draw, memory with 0/1/2 displays, serve time and page
# sizes. Needs a finished build (build/). Takes about 5 minutes. The app is driven through the
# test kit (testkit/).
# Runs on its own virtual desktop, in a private network namespace as root (scripts/isolated.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# The bare baseline window: built with the project, or here on its own.
if [ -z "${BENCH_BARE:-}" ] && [ ! -x build/bin/vexal-bench-bare-page ]; then
  scratch="${TMPDIR:-/tmp}/bench-build"
  cmake -S bench/bare -B "$scratch" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$scratch" >/dev/null
  export BENCH_BARE="$scratch/bin/vexal-bench-bare-page"
fi

exec scripts/isolated.sh node bench/run.mjs "$@"
