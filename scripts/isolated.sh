#!/usr/bin/env bash
# Runs a command on a fresh virtual two-monitor desktop (scripts/desktop.sh), stopped when the
# command ends. As root it runs inside a private network namespace: the demo game server's port
# 3000, the fake time server and the app's DevTools ports are then private to this run, so runs
# never collide with each other or with a `./run` on the same machine, and nothing leaves the
# loopback interface. The app itself is started as an ordinary account by the test kit
# (testkit/account.mjs, scripts/app-user.sh).
# Usage: scripts/isolated.sh COMMAND [ARG…]   (from the repository root)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VEXAL_ISOLATED:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null; then
  exec env VEXAL_ISOLATED=1 unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

n=90
while [ -e "/tmp/.X$n-lock" ] && [ $n -lt 140 ]; do n=$((n + 1)); done
DISPLAY_NUM=":$n"
scripts/desktop.sh "$DISPLAY_NUM"
trap 'scripts/desktop.sh stop "$DISPLAY_NUM"' EXIT
export DISPLAY="$DISPLAY_NUM"

"$@"
