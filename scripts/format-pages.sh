#!/usr/bin/env bash
# Formats (Prettier) the pages, the top-level build configuration, the test kit and the
# end-to-end and benchmark scripts, and lints (ESLint) the pages and the build configuration.
# Usage: scripts/format-pages.sh           rewrite the files in place, fix what the linter can
#        scripts/format-pages.sh --check   change nothing; exit non-zero on any file the
#                                          formatter would change or any lint finding
# Rules: .prettierrc.json, .prettierignore, eslint.config.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."

paths=(pages vite.config.ts tailwind.config.cjs postcss.config.cjs eslint.config.mjs)
scripts_js=('testkit/**/*.mjs' 'e2e/**/*.mjs' 'bench/**/*.mjs' 'common/*.mjs' 'scripts/*.mjs')

case "${1:-}" in
  --check)
    status=0
    npx prettier --check --log-level warn "${paths[@]}" "${scripts_js[@]}" || status=1
    npx eslint --max-warnings 0 "${paths[@]}" || status=1
    exit $status
    ;;
  '')
    npx prettier --write --log-level warn "${paths[@]}" "${scripts_js[@]}"
    npx eslint --fix --max-warnings 0 "${paths[@]}"
    ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac
