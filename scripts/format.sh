#!/usr/bin/env bash
# Formats the whole tree: the C++ with clang-format, the pages and scripts with Prettier, and
# lints the pages with ESLint.
# Usage: scripts/format.sh           rewrite the files in place
#        scripts/format.sh --check   change nothing; exit non-zero on any difference or finding
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
scripts/format-host.sh "$@" || status=1
scripts/format-pages.sh "$@" || status=1
exit $status
