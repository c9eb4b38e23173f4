#!/usr/bin/env bash
# Prints the benchmark figures (bench/run.mjs): start-up against a bare Qt WebEngine window,
# CPU at rest, frame pacing through a draw, memory with 0/1/2 displays, serve time and page
# sizes. Needs a finished build (build/). Takes about 4 minutes.
#
# As root it runs inside a private network namespace (the demo game server's port 3000 and
# the DevTools ports stay private), on a fresh virtual two-monitor desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VEXAL_BENCH_NETNS:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
  exec env VEXAL_BENCH_NETNS=1 unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

# The bare baseline window: built with the project, or here on its own.
if [ -z "${BENCH_BARE:-}" ] && [ ! -x build/bin/vexal-bench-bare-page ]; then
  scratch="${TMPDIR:-/tmp}/bench-build"
  cmake -S bench/bare -B "$scratch" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$scratch" >/dev/null
  export BENCH_BARE="$scratch/bin/vexal-bench-bare-page"
fi

n=90
while [ -e "/tmp/.X$n-lock" ] && [ $n -lt 140 ]; do n=$((n + 1)); done
DISPLAY_NUM=":$n"
scripts/desktop.sh "$DISPLAY_NUM"
trap 'scripts/desktop.sh stop "$DISPLAY_NUM"' EXIT
export DISPLAY="$DISPLAY_NUM"

node bench/run.mjs "$@"
