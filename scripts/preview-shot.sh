#!/usr/bin/env bash
# Regenerates the game's preview picture pages/images/keno_variant_one.png from the running app
# (needs the build in build/). Usage: scripts/preview-shot.sh [output.png]
# Runs on its own virtual desktop, in a private network namespace as root (scripts/isolated.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/isolated.sh node e2e/preview/shot.mjs "$@"
