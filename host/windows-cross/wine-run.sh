#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly (no Wine messages, no window, no offer to install
# Mono or Gecko), in a prefix of the project's own, made on first use and kept for the next runs
# of every checkout: $XDG_CACHE_HOME/vexal/wine-<version> (~/.cache by default; about 700 MB,
# since Wine copies its libraries into it).
# Usage: host/windows-cross/wine-run.sh PROGRAM.exe [ARGUMENT…]
set -euo pipefail
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
version=$(wine --version | cut -d' ' -f1)  # wine-8.0
prefix=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/vexal/$version
export WINEPREFIX=$prefix

# Made once (about 10 s); .ready says it was made whole. Wine writes the registry files only when
# its server ends, and repairs a prefix whose registry is missing on its next start.
if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      # Wine 8 without its 32-bit half says so while making the prefix: shown only on failure.
      if ! wineboot --init </dev/null >"$prefix.log" 2>&1; then
        echo "cannot make the Wine prefix $prefix:" >&2
        cat "$prefix.log" >&2
        exit 1
      fi
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi

# Wine's server and its own background programs (services, devices) outlive a program by a few
# seconds, for the next one to find them ready. Whatever starts them lends them its output: they
# are started here, away from this script's output, so that whoever reads it (CTest) does not
# wait for them to end. When a server is already running this start fails at once.
if wineserver -p5 </dev/null >/dev/null 2>&1; then
  wineboot </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
