#!/usr/bin/env bash
# The project's shape: folders, imports between them (and their cycles), largest functions.
# scripts/shape.sh [--section tree|imports|functions] [--top N] [--repo DIR]
# To compare with an older commit: git worktree add /tmp/old REV && scripts/shape.sh --repo /tmp/old
set -euo pipefail
cd "$(dirname "$0")/.."
exec node scripts/shape.mjs "$@"
