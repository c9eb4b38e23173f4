#!/usr/bin/env bash
# Runs the end-to-end suites on a fresh virtual two-monitor desktop.
# Usage: scripts/e2e.sh [test files…]   (default: every e2e/tests/*.test.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."

DISPLAY_NUM=":$(( 90 + RANDOM % 9 ))"
scripts/desktop.sh "$DISPLAY_NUM"
trap 'scripts/desktop.sh stop "$DISPLAY_NUM"' EXIT
export DISPLAY="$DISPLAY_NUM"

files=("$@")
[ ${#files[@]} -eq 0 ] && files=(e2e/tests/*.test.mjs)
node --test --test-concurrency=1 --test-reporter=spec "${files[@]}"
