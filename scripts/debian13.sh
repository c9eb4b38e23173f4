#!/usr/bin/env bash
# The project on Debian 13 (Qt 6.8, Chromium 122) from a Debian 12 machine: a Debian 13 root made
# with debootstrap from Debian's packages, the packages installed inside it by
# scripts/install-deps.sh, this checkout bind-mounted at the same path, the build in
# build-debian13/. The root is entered in a mount namespace of its own with pivot_root (not
# chroot: the kernel refuses a chrooted process the user namespaces the renderers' sandbox needs),
# so the suites run there as here: the private network namespace, the virtual desktop, the app as
# an ordinary account with its sandbox on.
#
# Usage (as root):
#   scripts/debian13.sh test [e2e/tests/x.test.mjs …]   build, C++ tests, page tests, end-to-end
#                                                       (the named suites, or every suite)
#   scripts/debian13.sh test --smoke                    the same with the end-to-end smoke set
#                                                       (SMOKE_SUITES below, then the hardware-path
#                                                       and big-screen suites), as CI runs it
#   scripts/debian13.sh run CMD [ARG…]                  any command in the checkout, inside the root
#   scripts/debian13.sh shell                           a shell there
#   scripts/debian13.sh exec CMD [ARG…]                 CMD inside the root with this environment,
#                                                       this network namespace and this /tmp (the
#                                                       virtual desktop's socket among them): the
#                                                       Debian 13 build on a desktop started here
# VEXAL_DEBIAN13_ROOT: where the root lives (default /var/cache/vexal/debian13; made when missing).
# VEXAL_DEBIAN_MIRROR: the mirror debootstrap and apt use (default http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC="$PWD"
ROOT="${VEXAL_DEBIAN13_ROOT:-/var/cache/vexal/debian13}"
MIRROR="${VEXAL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

# What CI runs on Debian 13 besides the hardware-path smoke set and the big-screen suite, to stay
# well inside its time with ./test before it: sign-in and the console, the display through draws,
# the shell's windows and their single instance, monitors switched off and on, the monitor
# identification, the packages. Left to `./test debian13`: the fault matrix's rows, the
# 30-fold monitor repetition, the restore after a power cut, and the hostile page / host /
# server suites.
SMOKE_SUITES="e2e/tests/shell.test.mjs e2e/tests/console.test.mjs e2e/tests/display.test.mjs \
e2e/tests/round-session.test.mjs e2e/tests/round.test.mjs e2e/tests/monitors.test.mjs \
e2e/tests/screens.test.mjs e2e/tests/panel-live.test.mjs e2e/tests/package.test.mjs"

[ "$(id -u)" -eq 0 ] || { echo "debian13: run as root (debootstrap, mounts, namespaces)" >&2; exit 2; }

make_root() {
  [ -x "$ROOT/usr/bin/apt-get" ] && return
  if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi
  echo "== Debian 13 root: debootstrap into $ROOT"
  rm -rf "$ROOT.new"
  mkdir -p "$(dirname "$ROOT")"
  debootstrap --variant=minbase trixie "$ROOT.new" "$MIRROR" >"$ROOT.log" 2>&1 ||
    { tail -20 "$ROOT.log" >&2; exit 1; }
  # No service starts from a package's install script inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$ROOT.new/usr/sbin/policy-rc.d"
  chmod 755 "$ROOT.new/usr/sbin/policy-rc.d"
  mv "$ROOT.new" "$ROOT"
}

# Runs "$@" inside the root: a private mount namespace with /proc, /sys, /dev, a fresh /run, the
# checkout at its own path and /tmp (a fresh one, or this one with SHARE_TMP=1), then pivot_root.
pivot() {
  # shellcheck disable=SC2016
  unshare --mount --propagation private -- bash -c '
    set -e
    root=$1 src=$2 share_tmp=$3; shift 3
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
    mount -t tmpfs -o mode=755 tmpfs "$root/run" && mkdir -m 1777 "$root/run/lock"
    if [ "$share_tmp" = 1 ]; then mount --bind /tmp "$root/tmp"; else mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"; fi
    mkdir -p "$root$src" && mount --bind "$src" "$root$src"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    cd "$root" && mkdir -p .host && pivot_root . .host && cd /
    umount -l /.host && rmdir /.host
    cd "$src"
    exec "$@"
  ' enter "$ROOT" "$SRC" "${SHARE_TMP:-0}" "$@"
}

# A clean environment inside the root, the build there in build-debian13/.
enter() {
  pivot env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
    VEXAL_BUILD_DIR=build-debian13 VEXAL_WINDOWS_TESTS=OFF \
    ${VEXAL_APP_USER:+VEXAL_APP_USER=$VEXAL_APP_USER} ${VEXAL_PROFILE:+VEXAL_PROFILE=$VEXAL_PROFILE} \
    "$@"
}

mode="${1:-}"
[ $# -gt 0 ] && shift
make_root
case "$mode" in
  test)
    SMOKE=""
    if [ "${1:-}" = --smoke ]; then
      shift
      SMOKE=1
    fi
    enter env VEXAL_E2E_SUITES="${SMOKE:+$SMOKE_SUITES}" bash -c '
      set -uo pipefail
      status=0
      stage() { echo "== Debian 13: $1 ($(( SECONDS / 60 )) min $(( SECONDS % 60 )) s)"; }
      stage "set-up and build"
      VEXAL_PROFILE=test ./scripts/build.sh || exit 1
      qmake6 -query QT_VERSION 2>/dev/null | sed "s/^/Qt /" || true
      stage "C++ tests"
      (cd build-debian13 && ctest --output-on-failure --timeout 300 -j2) || status=1
      stage "page tests"
      npx vitest run || status=1
      stage "end-to-end tests"
      [ -n "$VEXAL_E2E_SUITES" ] || unset VEXAL_E2E_SUITES
      scripts/e2e.sh "$@" || status=1
      stage "done"
      exit $status
    ' debian13 "$@"
    ;;
  run) enter "$@" ;;
  exec) SHARE_TMP=1 pivot env VEXAL_BUILD_DIR=build-debian13 "$@" ;;
  shell) enter bash -l ;;
  *)
    sed -n '10,16p' "$0" >&2
    exit 2
    ;;
esac
