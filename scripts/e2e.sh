#!/usr/bin/env bash
# Runs the end-to-end suites on a fresh virtual two-monitor desktop, in a private network
# namespace as root (see scripts/isolated.sh).
# Usage: scripts/e2e.sh [test files…]   (default: every e2e/tests/*.test.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."

files=("$@")
[ ${#files[@]} -eq 0 ] && files=(e2e/tests/*.test.mjs)
exec scripts/isolated.sh node --test --test-concurrency=1 --test-reporter=spec "${files[@]}"
