#!/usr/bin/env bash
# Soak run (bench/soak.mjs): display windows through many short rounds, memory sampled each
# draw cycle, growth reported at the end. Default: 500 server rounds of 5 s (about 45 min; the
# display runs a draw cycle every ~25 s of them). Quick check: SOAK_ROUNDS=60 scripts/soak.sh
# (about 6 min). SOAK_WINDOWS=2 uses both monitors.
# Runs on its own virtual desktop, in a private network namespace as root (scripts/isolated.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/isolated.sh node bench/soak.mjs "$@"
