# Sourced by the scripts: the environment of every Wine run, and the prefix made once per checkout.
TL_ROOT="${TL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# Two groups of Windows programs can run at once, each in a slot (0, 1) with a prefix, a
# wineserver and a display of its own, so they share no registry, no windows and no desktop.
# Slot 0 is the checkout's usual prefix.
tl_slot_prefix() {
  if [ "$1" = 0 ]; then echo "$TL_ROOT/build/wineprefix"; else echo "$TL_ROOT/build/wineprefix-$1"; fi
}

# A test that ctest runs in a slot (the resource group "wineslots", given by the test command's
# --resource-spec-file) takes that slot's prefix and the display the test command started for it
# (TL_DISPLAY_<slot>).
if [[ "${CTEST_RESOURCE_GROUP_0_WINESLOTS:-}" =~ ^id:([0-9]+), ]]; then
  TL_WINE_SLOT="${BASH_REMATCH[1]}"
  export WINEPREFIX
  WINEPREFIX="$(tl_slot_prefix "$TL_WINE_SLOT")"
  tl_slot_display="TL_DISPLAY_$TL_WINE_SLOT"
  if [ -n "${!tl_slot_display:-}" ]; then export DISPLAY="${!tl_slot_display}"; fi
fi
export WINEPREFIX="${WINEPREFIX:-$TL_ROOT/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
export WINEARCH=win64
# What this shell started, for tl_stop_all.
TL_XVFB_PIDS=()
TL_WINESERVER_PIDS=()
TL_WINESERVER_PREFIXES=()

tl_make_prefix() {
  if [ -f "$WINEPREFIX/.tl-ready" ]; then return 0; fi
  echo "wine: creating the prefix $WINEPREFIX (once)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  local key='HKCU\Software\Wine\Fonts\Replacements'
  for face in SimSun 宋体 Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1
  done
  wineserver -w || true
  touch "$WINEPREFIX/.tl-ready"
}

# A virtual display of our own unless one is given.
tl_start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=99
  while [ -e "/tmp/.X${n}-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  TL_XVFB_PID=$!
  TL_XVFB_PIDS+=("$TL_XVFB_PID")
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

# One persistent wineserver for the whole run, so each program starts in a fraction of a second.
# When the prefix already has one, the new one leaves at once and that one is used.
tl_start_wineserver() {
  wineserver -f -p >/dev/null 2>&1 &
  TL_WINESERVER_PID=$!
  TL_WINESERVER_PIDS+=("$TL_WINESERVER_PID")
  TL_WINESERVER_PREFIXES+=("$WINEPREFIX")
  sleep 0.5
}

# Slots 0 and 1 ready to run programs at once: a display each (TL_DISPLAY_0, TL_DISPLAY_1), a
# prefix each (new ones are made side by side, about 20 s), a wineserver each. Slot 0 stays the
# environment of this shell too, for what runs outside the slots.
tl_start_slots() {
  local slot
  for slot in 0 1; do
    unset DISPLAY
    tl_start_display
    export "TL_DISPLAY_$slot=$DISPLAY"
  done
  local making=()
  for slot in 0 1; do
    WINEPREFIX="$(tl_slot_prefix "$slot")" DISPLAY="$(tl_slot_display "$slot")" tl_make_prefix &
    making+=($!)
  done
  wait "${making[@]}"
  for slot in 0 1; do
    WINEPREFIX="$(tl_slot_prefix "$slot")" tl_start_wineserver
  done
  export WINEPREFIX
  WINEPREFIX="$(tl_slot_prefix 0)"
  export DISPLAY="$TL_DISPLAY_0"
}

# The display of slot N, once tl_start_slots has started it.
tl_slot_display() {
  local name="TL_DISPLAY_$1"
  echo "${!name}"
}

tl_stop_all() {
  local i
  if [ ${#TL_WINESERVER_PREFIXES[@]} -eq 0 ]; then TL_WINESERVER_PREFIXES=("$WINEPREFIX"); fi
  for i in "${TL_WINESERVER_PREFIXES[@]}"; do WINEPREFIX="$i" wineserver -k >/dev/null 2>&1 || true; done
  for i in "${TL_WINESERVER_PIDS[@]}"; do wait "$i" 2>/dev/null || true; done
  for i in "${TL_XVFB_PIDS[@]}"; do kill "$i" 2>/dev/null || true; done
}
