#!/usr/bin/env bash
# Runs the full fault matrix against the real app on a private virtual two-monitor desktop and
# prints the table: fault, expected, observed. Takes about 15 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/e2e.sh e2e/faults/matrix.test.mjs
