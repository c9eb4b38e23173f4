#!/usr/bin/env bash
# The ordinary account the application runs as when these scripts run as root: a venue starts it
# as a plain user with the page renderers' sandbox on, and so do `./run`, the tests, the fault
# matrix, the bench and the soak. Root keeps only what needs root (packages, the private network
# namespace, the virtual desktop).
#
# Usage: scripts/app-user.sh ensure [PATH…]   create the account if missing and let it reach each
#                                             PATH; prints "<uid> <gid> <name>"
#        scripts/app-user.sh exec CMD [ARG…]  run CMD as the account, in its home (0700) with a
#                                             fresh runtime folder; as anyone but root, run CMD
#                                             as is
# VEXAL_APP_USER names the account (default: vexal).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NAME="${VEXAL_APP_USER:-vexal}"
HOME_DIR="/var/lib/$NAME"

ensure_account() {
  if ! id -u "$NAME" >/dev/null 2>&1; then
    useradd --system --user-group --home-dir "$HOME_DIR" --shell /usr/sbin/nologin "$NAME"
  fi
  HOME_DIR="$(getent passwd "$NAME" | cut -d: -f6)"
  install -d -m 700 -o "$NAME" -g "$NAME" "$HOME_DIR"
}

as_account() {
  setpriv --reuid "$NAME" --regid "$NAME" --clear-groups --inh-caps=-all "$@"
}

# Lets the account pass through every folder above PATH (an ACL entry of "x" on each folder that
# stops it, such as a 0700 folder a checkout was cloned into); reports each one it changes.
reach() {
  local target dirs=() d
  target="$(readlink -f "$1")"
  d="$target"
  while [ "$d" != / ]; do
    dirs=("$d" "${dirs[@]}")
    d="$(dirname "$d")"
  done
  for d in "${dirs[@]}"; do
    [ -d "$d" ] || continue
    as_account test -x "$d" && continue
    setfacl -m "u:$NAME:x" "$d"
    echo "app-user: $NAME may now pass through $d" >&2
  done
}

case "${1:-}" in
  ensure)
    shift
    if [ "$(id -u)" -eq 0 ]; then
      ensure_account
      reach "$ROOT"
      for p in "$@"; do reach "$p"; done
      echo "$(id -u "$NAME") $(id -g "$NAME") $NAME"
    else
      echo "$(id -u) $(id -g) $(id -un)"
    fi
    ;;
  exec)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 exec CMD [ARG…]" >&2; exit 2; }
    if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
    ensure_account
    reach "$ROOT"
    reach "$(command -v "$1" || echo "$1")"
    runtime="$(mktemp -d "${TMPDIR:-/tmp}/vexal-runtime-XXXXXX")"
    chmod 700 "$runtime"
    chown "$NAME:$NAME" "$runtime"
    # A desktop with an authority file (root's own session) lets the account in with a copy of it.
    if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
      install -m 600 -o "$NAME" -g "$NAME" "$XAUTHORITY" "$runtime/Xauthority"
      export XAUTHORITY="$runtime/Xauthority"
    fi
    # No exec: the runtime folder goes when the command ends.
    status=0
    (cd "$HOME_DIR" && HOME="$HOME_DIR" XDG_RUNTIME_DIR="$runtime" USER="$NAME" LOGNAME="$NAME" as_account "$@") || status=$?
    rm -rf "$runtime"
    exit $status
    ;;
  *)
    echo "usage: $0 ensure [PATH…] | exec CMD [ARG…]" >&2
    exit 2
    ;;
esac
