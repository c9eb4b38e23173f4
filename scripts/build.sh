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
# The test profile points the SNTP setting at the fake time server the end-to-end suites
# start on loopback; the run profile uses the public default.
case "${VEXAL_PROFILE:-run}" in
  test) PROFILE_ARGS=(-DVEXAL_SNTP_HOST=127.0.0.1 -DVEXAL_SNTP_PORT=12123) ;;
  *)    PROFILE_ARGS=(-DVEXAL_SNTP_HOST=pool.ntp.org -DVEXAL_SNTP_PORT=123) ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${PROFILE_ARGS[@]}" ${VEXAL_CMAKE_ARGS:-} >/dev/null
cmake --build build --parallel "$(nproc)"
