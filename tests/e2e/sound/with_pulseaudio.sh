#!/usr/bin/env bash
# Runs the sound tests (a Windows program, argument 1) under Wine with a sound device of their
# own: a private PulseAudio server whose only sink is a null sink, Wine's pulse driver playing
# into it, and parec recording the sink's monitor into a raw file (44,100 Hz, stereo, s16le)
# that the tests read as it grows. Exits 77 (skipped) when PulseAudio is not installed.
set -uo pipefail
tests="$1"
shift
for tool in pulseaudio parec pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/setup.sh installs pulseaudio and pulseaudio-utils)"
    exit 77
  fi
done
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/wine-env.sh"
tl_make_prefix

work="$(mktemp -d /tmp/tl_sound.XXXXXX)"
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work"
export PULSE_SERVER="unix:$work/pulse/native"
pulse_pid=""
parec_pid=""
stop() {
  [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null && wait "$parec_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=capture" \
  --load=module-native-protocol-unix >"$work/pulseaudio.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "the PulseAudio server did not start:"
  cat "$work/pulseaudio.log"
  exit 1
fi
parec -d capture.monitor --format=s16le --rate=44100 --channels=2 --latency-msec=20 "$work/heard.raw" &
parec_pid=$!

TL_SOUND_CAPTURE="Z:$(echo "$work/heard.raw" | tr '/' '\\')" wine "$tests" "$@"
