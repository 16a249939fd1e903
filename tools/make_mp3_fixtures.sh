#!/usr/bin/env bash
# Makes the small MP3 streams the decoder tests compare against libmpg123 (tests/fixtures/mp3/).
# Needs lame (a test-only tool, installed by scripts/setup.sh). The source is a synthetic signal:
# two tones per channel, different on each side, with noise bursts whose sharp onsets make the
# encoder switch to short blocks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/tests/fixtures/mp3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

make_wav() {  # rate seconds file
  python3 - "$1" "$2" "$3" <<'PY'
import math, random, struct, sys, wave
rate, seconds, path = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
random.seed(7)
frames = []
for n in range(int(rate * seconds)):
    t = n / rate
    burst = 0.35 * random.uniform(-1, 1) if (t % 0.125) < 0.02 and t > 0.05 else 0.0
    left = 0.3 * math.sin(2 * math.pi * 440 * t) + 0.15 * math.sin(2 * math.pi * rate / 7 * t) + burst
    right = 0.3 * math.sin(2 * math.pi * 554 * t) + 0.1 * math.sin(2 * math.pi * rate / 9 * t) - 0.7 * burst
    frames.append(struct.pack('<hh', int(left * 32767), int(right * 32767)))
w = wave.open(path, 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(b''.join(frames)); w.close()
PY
}

encode() {  # name rate lame-options...
  local name="$1" rate="$2"
  shift 2
  make_wav "$rate" 0.5 "$tmp/$name.wav"
  lame --quiet -t --resample "$(python3 -c "print($rate / 1000)")" "$@" "$tmp/$name.wav" "$out/$name.mp3"
}

encode mpeg1_44k_joint 44100 -m j -b 128
encode mpeg1_48k_stereo 48000 -m s -b 96
encode mpeg1_32k_mono 32000 -m m -b 40
encode mpeg1_44k_vbr 44100 -m j -V 0
encode mpeg2_22k_joint 22050 -m j -b 32
encode mpeg2_24k_mono 24000 -m m -b 24
encode mpeg2_16k_stereo 16000 -m s -b 48
encode mpeg25_11k_joint 11025 -m j -b 16
encode mpeg25_12k_mono 12000 -m m -b 8
encode mpeg25_8k_stereo 8000 -m s -b 24
ls -l "$out"
