#!/usr/bin/env bash
# Builds everything and runs every test: native (sanitizers), in-process Windows, end to end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" all

source "$root/scripts/wine-env.sh"
trap tl_stop_all EXIT
tl_start_display
tl_make_prefix
tl_start_wineserver
# Wine's desktop and service processes start with the first program and live on; start them
# here with no pipes attached, or the first test's output pipe stays open until they end.
wine "$root/build/win/bin/tldriver.exe" wait-window TLWarmUp 100 </dev/null >/dev/null 2>&1 || true

status=0
bash "$root/scripts/check-imports.sh" "$root/build/win/bin/tlflash.exe" || status=1
( cd "$root/build/native" && ctest --output-on-failure -j "$(nproc)" ) || status=1
( cd "$root/build/win" && ctest --output-on-failure ) || status=1
exit $status
