#!/usr/bin/env bash
# Soak run (bench/soak.mjs): display windows through many short rounds, memory sampled each
# draw cycle, growth reported at the end. Default: 500 cycles of 24 s (about 3 h 20 min).
# Quick check: SOAK_ROUNDS=20 scripts/soak.sh (about 8 min). SOAK_WINDOWS=2 uses both monitors.
# Runs on its own virtual desktop, in a private network namespace as root (scripts/isolated.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/isolated.sh node bench/soak.mjs "$@"
