#!/usr/bin/env bash
# Soak run (bench/soak.mjs): display windows through many short rounds, memory sampled each
# draw cycle, growth reported at the end. Default: 500 cycles of 24 s (about 3 h 20 min).
# Quick check: SOAK_ROUNDS=20 scripts/soak.sh (about 8 min). SOAK_WINDOWS=2 uses both monitors.
#
# As root it runs inside a private network namespace on a fresh virtual two-monitor desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VEXAL_SOAK_NETNS:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
  exec env VEXAL_SOAK_NETNS=1 unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

n=90
while [ -e "/tmp/.X$n-lock" ] && [ $n -lt 140 ]; do n=$((n + 1)); done
DISPLAY_NUM=":$n"
scripts/desktop.sh "$DISPLAY_NUM"
trap 'scripts/desktop.sh stop "$DISPLAY_NUM"' EXIT
export DISPLAY="$DISPLAY_NUM"

node bench/soak.mjs "$@"
