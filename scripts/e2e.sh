#!/usr/bin/env bash
# Runs the end-to-end suites on a fresh virtual two-monitor desktop, in a private network
# namespace as root (see scripts/isolated.sh); the app itself runs as an ordinary account with
# its renderers' sandbox on (scripts/app-user.sh).
# Usage: scripts/e2e.sh [test files…]
#   With no files: every e2e/tests/*.test.mjs on the drawing path the host picks here (software,
#   OpenGL being llvmpipe), then the hardware-path smoke set again with Qt Quick on OpenGL, as on a
#   venue PC with a GPU driver (VEXAL_E2E_DRAWING=hardware; e2e/artifacts/hardware/), and the
#   big-screen suite on a desktop of a 4K TV and a TV at scale 1.5 (VEXAL_DESKTOP_LAYOUT=big).
#   With files: those only, on the path VEXAL_E2E_DRAWING names (software unless "hardware").
#   VEXAL_E2E_SUITES (space-separated files) narrows the software-path set of the run without files.
set -euo pipefail
cd "$(dirname "$0")/.."

# Sign-in, two displays through a draw on both monitors, the jackpot overlay, the panels' live
# pictures, a renderer crash and its recovery.
HARDWARE_SMOKE=(e2e/tests/round.test.mjs e2e/tests/panel-live.test.mjs)

suites() { scripts/isolated.sh node --test --test-concurrency=1 --test-reporter=spec "$@"; }

if [ $# -gt 0 ]; then
  suites "$@"
  exit
fi

status=0
# VEXAL_E2E_SUITES: the software-path suites to run (every one by default).
# shellcheck disable=SC2086
VEXAL_E2E_DRAWING=software suites ${VEXAL_E2E_SUITES:-e2e/tests/*.test.mjs} || status=1
echo "== End-to-end smoke set on the hardware drawing path (Qt Quick on OpenGL)"
VEXAL_E2E_DRAWING=hardware suites "${HARDWARE_SMOKE[@]}" || status=1
echo "== End-to-end on a 4K TV and a TV at scale 1.5"
VEXAL_DESKTOP_LAYOUT=big suites e2e/tests/big-screens.test.mjs || status=1
exit $status
