# Sourced by the scripts: the environment of every Wine run, and the prefix made once per checkout.
TL_ROOT="${TL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$TL_ROOT/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
export WINEARCH=win64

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
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

# One persistent wineserver for the whole run, so each program starts in a fraction of a second.
# When the prefix already has one, the new one leaves at once and that one is used.
tl_start_wineserver() {
  wineserver -f -p >/dev/null 2>&1 &
  TL_WINESERVER_PID=$!
  sleep 0.5
}

tl_stop_all() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${TL_WINESERVER_PID:-}" ] && wait "$TL_WINESERVER_PID" 2>/dev/null || true
  [ -n "${TL_XVFB_PID:-}" ] && kill "$TL_XVFB_PID" 2>/dev/null || true
}
