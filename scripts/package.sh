#!/usr/bin/env bash
# Makes the Debian packages into build-pkg/packages/ (<VEXAL_BUILD_DIR>-pkg/packages/ when
# VEXAL_BUILD_DIR names another build, as on Debian 13: build-debian13-pkg/) and checks them with
# lintian:
#   norvik-vexal_<version>_<arch>.deb              the application
#   norvik-vexal-demo-server_<version>_<arch>.deb  the demo game server
# Build settings go in VEXAL_CMAKE_ARGS, as for ./run; every setting not given takes its default,
# whatever an earlier package build used:
#   VEXAL_CMAKE_ARGS="-DVEXAL_API_BASE_URL=https://api.club.example -DVEXAL_API_DOMAIN=club.example" scripts/package.sh
# Exits non-zero when the build fails or lintian reports an error.
set -euo pipefail
cd "$(dirname "$0")/.."
pkg_dir="${VEXAL_BUILD_DIR:-build}-pkg"
out="$pkg_dir/packages"

VEXAL_BUILD_DIR="$pkg_dir" VEXAL_PROFILE=package scripts/build.sh
rm -rf "$out"
(cd "$pkg_dir" && cpack -G DEB >/dev/null)

status=0
for deb in "$out"/*.deb; do
  echo "$deb: $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
  echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
done
echo "lintian:"
# Tags that remain are listed in the README's "Venue PC" section with the reason they stay.
lintian --display-info --fail-on error "$out"/*.deb || status=1
exit $status
