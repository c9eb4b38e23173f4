#!/usr/bin/env bash
# Regenerates the game's preview picture pages/images/keno_variant_one.png from the running app
# (needs the build in build/). Usage: scripts/preview-shot.sh [output.png]
# Like scripts/e2e.sh it runs on its own virtual desktop, in a private network namespace as root.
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

node e2e/preview/shot.mjs "$@"
