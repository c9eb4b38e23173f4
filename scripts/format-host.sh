#!/usr/bin/env bash
# Formats every C++ file of host/, game-server/ and bench/ with .clang-format, in place.
#   scripts/format-host.sh           rewrite the files
#   scripts/format-host.sh --check   change nothing; list each difference and exit non-zero
# Uses Debian's clang-format (package clang-format, version 14).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
case "${1:-}" in
  "") ;;
  --check) mode=(--dry-run --Werror) ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "$CLANG_FORMAT not found (Debian package clang-format)" >&2
  exit 2
fi

mapfile -d '' files < <(find host game-server bench -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path '*/node_modules/*' -print0 | sort -z)
"$CLANG_FORMAT" --style=file "${mode[@]}" "${files[@]}"
