#!/usr/bin/env bash
# The display's seeded simulation (pages/keno/sim) for as many seeds as asked, split over
# the machine's cores. Prints every failing seed with the end of its event trace.
#   scripts/simulate.sh [SEEDS] [FIRST]     e.g. scripts/simulate.sh 100000
#   SIM_SEED=1234 scripts/simulate.sh       replays one seed and prints its whole trace
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d node_modules ] || npm ci --no-audit --no-fund

if [ -n "${SIM_SEED:-}" ]; then
  exec npx vitest run pages/keno/sim
fi

seeds=${1:-10000}
first=${2:-1}
jobs=$(nproc)
per=$(( (seeds + jobs - 1) / jobs ))
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
pids=()
for ((j = 0; j < jobs; j++)); do
  from=$(( first + j * per ))
  n=$(( seeds - j * per < per ? seeds - j * per : per ))
  (( n > 0 )) || break
  SIM_FROM=$from SIM_SEEDS=$n npx vitest run pages/keno/sim >"$logs/$j.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for f in "$logs"/*.log; do
  # Failing seeds print their violations and trace; every part prints its summary line.
  sed 's/\x1b\[[0-9;]*m//g' "$f" | sed -n '/^seed [0-9]*: /,/^simulation: /p; /^simulation: /p' | uniq
done
echo "$seeds seeds from $first in $(( $(date +%s) - start )) s on $jobs cores: $([ $status -eq 0 ] && echo 'all kept the invariants' || echo 'FAILURES above')"
exit $status
