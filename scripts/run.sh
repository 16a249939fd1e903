#!/usr/bin/env bash
# Builds the player and starts it under Wine. Without a display it starts a virtual one,
# waits for the window and saves a screenshot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" windows tlflash demo_swf tldriver

source "$root/scripts/wine-env.sh"
had_display=1
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then had_display=0; fi
tl_start_display
tl_make_prefix

exe="$root/build/win/bin/tlflash.exe"
if [ $had_display = 1 ]; then
  exec wine "$exe" "$@"
fi

trap tl_stop_all EXIT
tl_start_wineserver
wine "$exe" "$@" &
player=$!
shot="$root/build/screenshot.png"
# Wait for the main window, then give it a moment to paint.
wine "$root/build/win/bin/tldriver.exe" wait-window Tcflashform 20000 >/dev/null 2>&1 || true
sleep 3
import -window root "$shot"
echo "run: the player is running on the virtual display $DISPLAY; screenshot saved to $shot"
echo "run: press Ctrl+C to stop it"
wait $player || true
