#!/usr/bin/env bash
# Starts a virtual desktop with two monitors side by side (1920x1080 + 1280x1024) on display
# $1 (default :94): Xorg with the dummy driver, xrandr monitors, openbox and xcompmgr.
# Prints nothing on success; `scripts/desktop.sh stop :94` ends it.
# The test kit knows the monitors' geometry as MONITORS (testkit/display.mjs).
# VEXAL_DESKTOP_TVS=N (2 to 8): N monitors of 1920x1080 side by side instead (the output's own,
# then TV2 to TVN; the test kit's tvWall(N)); the bench's scale measure uses four.
# VEXAL_DESKTOP_LAYOUT=big: a 3840x2160 TV ("UHD", at 0,0) beside a 1920x1080 one ("FHD", at
# 3840,0) that the app is told to scale by 1.5 (QT_SCREEN_SCALE_FACTORS, the test kit's BIG_TVS).
set -euo pipefail
DISPLAY_NUM="${2:-${1:-:94}}"
STATE_DIR="${TMPDIR:-/tmp}/vexal-desktop-${DISPLAY_NUM#:}"

if [ "${1:-}" = "stop" ]; then
  [ -d "$STATE_DIR" ] || exit 0
  for f in "$STATE_DIR"/*.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true; done
  rm -rf "$STATE_DIR"
  exit 0
fi

tvs="${VEXAL_DESKTOP_TVS:-}"
big=""
[ "${VEXAL_DESKTOP_LAYOUT:-}" = big ] && big=1
if [ -n "$big" ]; then
  width=5760
  height=2160
elif [ -n "$tvs" ]; then
  [[ "$tvs" =~ ^[2-8]$ ]] || { echo "VEXAL_DESKTOP_TVS must be 2 to 8, not $tvs" >&2; exit 1; }
  width=$((1920 * tvs))
  height=1080
else
  width=3200
  height=1080
fi

mkdir -p "$STATE_DIR"
cat > "$STATE_DIR/dummy.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "mon"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "scr"
  Device "dummy"
  Monitor "mon"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $width $height
  EndSubSection
EndSection
CONF

Xorg "$DISPLAY_NUM" -config "$STATE_DIR/dummy.conf" -noreset -nolisten tcp \
  -logfile "$STATE_DIR/Xorg.log" >/dev/null 2>&1 &
echo $! > "$STATE_DIR/xorg.pid"
for _ in $(seq 1 100); do
  DISPLAY="$DISPLAY_NUM" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY="$DISPLAY_NUM" xdpyinfo >/dev/null 2>&1 || { echo "Xorg did not start (see $STATE_DIR/Xorg.log)" >&2; exit 1; }

export DISPLAY="$DISPLAY_NUM"
xrandr --fb "${width}x${height}" --output DUMMY0 --mode 1920x1080 >/dev/null 2>&1 || true
if [ -n "$big" ]; then
  # The output's own monitor becomes the 4K TV (its mode need not cover it: the dummy output
  # shows nothing, and screenshots read the frame buffer). Both at about 96 dpi.
  xrandr --setmonitor UHD "3840/1016x2160/572+0+0" DUMMY0 >/dev/null 2>&1 || true
  xrandr --setmonitor FHD "1920/508x1080/286+3840+0" none >/dev/null 2>&1 || true
elif [ -n "$tvs" ]; then
  # 1920x1080 at about 96 dpi: 508x286 mm.
  for i in $(seq 2 "$tvs"); do
    xrandr --setmonitor "TV$i" "1920/508x1080/286+$((1920 * (i - 1)))+0" none >/dev/null 2>&1 || true
  done
else
  xrandr --setmonitor RIGHT 1280/338x1024/270+1920+0 none >/dev/null 2>&1 || true
fi
openbox >/dev/null 2>&1 &
echo $! > "$STATE_DIR/openbox.pid"
xcompmgr >/dev/null 2>&1 &
echo $! > "$STATE_DIR/xcompmgr.pid"
sleep 0.5
