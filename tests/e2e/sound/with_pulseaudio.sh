#!/usr/bin/env bash
# Runs the sound tests (a Windows program, argument 1) under Wine with a sound device of their
# own: a private PulseAudio server whose only sink is a null sink, Wine's pulse driver playing
# into it, and parec recording the sink's monitor into a raw file (44,100 Hz, stereo, s16le)
# that the tests read as it grows, and a movie with a soundtrack of its own beside ffmpeg's decoding
# of it (TL_SOUND_REFERENCES). Exits 77 (skipped) when PulseAudio is not installed.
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

# A soundtrack in which every moment differs from the next (two chirps under changing levels),
# in a movie of its own that ffmpeg writes, and ffmpeg's decoding of it: the tests find where
# its start lands in the recording and compare what was heard with it.
references="$work/references"
mkdir -p "$references"
if command -v ffmpeg >/dev/null; then
  chirps="(0.35+0.25*sin(2*PI*1.3*t)+0.2*sin(2*PI*3.7*t))*sin(2*PI*(100*t+400*t*t))"
  chirps="$chirps|(0.35+0.25*sin(2*PI*0.9*t+1)+0.2*sin(2*PI*4.3*t))*sin(2*PI*(3000*t-100*t*t))"
  ffmpeg -hide_banner -loglevel error -f lavfi -i "aevalsrc=$chirps:s=44100:d=12" -c:a libmp3lame -b:a 128k \
    -ar 44100 -ac 2 -f swf "$references/chirps.swf" &&
    ffmpeg -hide_banner -loglevel error -i "$references/chirps.swf" -f s16le -ar 44100 -ac 2 "$references/chirps.raw"
fi

TL_SOUND_REFERENCES="Z:$(echo "$references" | tr '/' '\\')" \
  TL_SOUND_CAPTURE="Z:$(echo "$work/heard.raw" | tr '/' '\\')" wine "$tests" "$@"
