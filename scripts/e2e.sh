#!/usr/bin/env bash
# Runs the end-to-end suites on a fresh virtual two-monitor desktop.
# Usage: scripts/e2e.sh [test files…]   (default: every e2e/tests/*.test.mjs)
#
# As root it runs inside a private network namespace: the demo game server (127.0.0.1:3000),
# the fake time server and the app's DevTools port are then private to this run, so runs
# never collide with each other or with a `./run` on the same machine, and nothing leaves
# the loopback interface.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VEXAL_E2E_NETNS:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
  exec env VEXAL_E2E_NETNS=1 unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

n=90
while [ -e "/tmp/.X$n-lock" ] && [ $n -lt 140 ]; do n=$((n + 1)); done
DISPLAY_NUM=":$n"
scripts/desktop.sh "$DISPLAY_NUM"
trap 'scripts/desktop.sh stop "$DISPLAY_NUM"' EXIT
export DISPLAY="$DISPLAY_NUM"

files=("$@")
[ ${#files[@]} -eq 0 ] && files=(e2e/tests/*.test.mjs)
node --test --test-concurrency=1 --test-reporter=spec "${files[@]}"
