#!/usr/bin/env bash
# Installs what is missing, then builds everything (pages, host, demo server, tests) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# Page dependencies: reinstall when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.vexal-lock; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.vexal-lock
fi

BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" ${VEXAL_CMAKE_ARGS:-} >/dev/null
cmake --build build --parallel "$(nproc)"
