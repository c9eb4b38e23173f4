#!/usr/bin/env bash
# Runs the full fault matrix against the real app on a private virtual two-monitor desktop and
# prints the table: fault, expected, observed. Takes about 20 minutes.
# FAULTS_ONLY=<regular expression> runs only the faults whose name matches.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/e2e.sh e2e/faults/matrix.test.mjs
