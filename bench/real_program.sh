#!/usr/bin/env bash
# The real program playing a music video under Wine and Xvfb, against ffmpeg decoding and
# scaling the same movie to the same view size for the same time. A benchmark, not a test:
#   bash bench/real_program.sh [movie.swf] [seconds]
# Without a movie it makes one with ffmpeg: 789 x 502 (the main window's movie view), 25 fps,
# JPEG frames and an MP3 soundtrack. Needs build/win/bin/tlflash.exe
# (bash scripts/build.sh windows tlflash). With PulseAudio installed the program plays into a
# null sink of the run's own, so its sound is mixed and played as on a machine with a device.
#
# Processor time is user + system time from /proc, of the program's process tree (the process
# Wine runs it in and anything it starts), measured over the same span as ffmpeg's; Wine's
# server and the X server are shown beside it, not added. Memory is the resident set.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$root/build/win/bin/tlflash.exe"
seconds="${2:-10}"
warmup=3  # seconds the program has to start and load the movie before it is measured
if [ ! -f "$exe" ]; then
  echo "real_program: no $exe (bash scripts/build.sh windows tlflash)"
  exit 1
fi
for tool in ffmpeg Xvfb wine; do
  command -v "$tool" >/dev/null || { echo "real_program: $tool is not installed"; exit 1; }
done

work="$(mktemp -d /tmp/tl_real_program.XXXXXX)"
chmod 700 "$work"
source "$root/scripts/wine-env.sh"
pulse_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  tl_stop_all
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

movie="${1:-}"
if [ -z "$movie" ]; then
  movie="$work/music_video.swf"
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=789x502:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t $((seconds + warmup + 2)) \
    -c:v mjpeg -q:v 4 -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -f swf "$movie" || exit 1
fi
size="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$movie")"
echo "movie: $movie ($size)"

hz="$(getconf CLK_TCK)"
# user + system clock ticks of a process and all its descendants.
tree_ticks() {
  local pids=("$1") all=() p
  while [ ${#pids[@]} -gt 0 ]; do
    p="${pids[0]}"
    pids=("${pids[@]:1}")
    all+=("$p")
    for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do pids+=("$child"); done
  done
  local total=0 stat
  for p in "${all[@]}"; do
    stat="$(cat /proc/"$p"/stat 2>/dev/null)" || continue
    stat="${stat##*) }"  # past the command name, which may hold spaces
    set -- $stat
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}
ticks_of() {  # one process
  local stat
  stat="$(cat /proc/"$1"/stat 2>/dev/null)" || { echo 0; return; }
  stat="${stat##*) }"
  set -- $stat
  echo $((${12} + ${13}))
}
rss_kb() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status 2>/dev/null || echo 0; }
seconds_of() { awk -v t="$1" -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}'; }
share_of() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN {printf "%.1f", 100 * t / hz / s}'; }

# (a) ffmpeg decoding the movie at its own pace and scaling it to the view, in the screen's
# pixel format.
TIMEFORMAT='%U %S'
ffmpeg_times="$( { time ffmpeg -hide_banner -loglevel error -re -i "$movie" -t "$seconds" \
  -vf "scale=789:502,format=bgra" -f null - >/dev/null 2>&1; } 2>&1 )"
ffmpeg_cpu="$(awk -v u="${ffmpeg_times% *}" -v s="${ffmpeg_times#* }" -v hz="$hz" 'BEGIN {printf "%d", (u + s) * hz}')"

# The program: a folder of its own with settings that skip the first-run question.
folder="$work/program"
mkdir -p "$folder"
cp "$exe" "$folder/"
printf '[run]\r\nfirst=0\r\n' >"$folder/tlflash.ini"
winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }

if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  export XDG_RUNTIME_DIR="$work"
  export PULSE_SERVER="unix:$work/pulse/native"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=capture" \
    --load=module-native-protocol-unix >"$work/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  echo "sound: a PulseAudio null sink"
else
  echo "sound: no device (PulseAudio is not installed)"
fi

unset DISPLAY
tl_start_display
tl_make_prefix
tl_start_wineserver
wineserver_pid="$TL_WINESERVER_PID"
# Wine's own desktop processes start with the first program; they are not the program's.
(cd "$folder" && wine cmd /c exit </dev/null >/dev/null 2>&1)

# Runs the program (with the given arguments) for warmup + seconds; sets cpu, rss, server, x.
measure_program() {
  (cd "$folder" && exec wine "$folder/tlflash.exe" "$@" </dev/null >/dev/null 2>&1) &
  program_pid=$!
  sleep "$warmup"
  local t0 s0 x0
  t0="$(tree_ticks "$program_pid")"
  s0="$(ticks_of "$wineserver_pid")"
  x0="$(ticks_of "$TL_XVFB_PID")"
  sleep "$seconds"
  cpu=$(($(tree_ticks "$program_pid") - t0))
  server=$(($(ticks_of "$wineserver_pid") - s0))
  x=$(($(ticks_of "$TL_XVFB_PID") - x0))
  rss="$(rss_kb "$program_pid")"
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}

measure_program "$(winpath "$movie")"
play_cpu=$cpu play_rss=$rss play_server=$server play_x=$x
measure_program
empty_cpu=$cpu empty_rss=$rss

echo "over $seconds s:"
echo "  tlflash.exe playing:      $(seconds_of "$play_cpu") s of processor ($(share_of "$play_cpu" "$seconds")%)," \
  "resident $((play_rss / 1024)) MB; beside it wineserver $(seconds_of "$play_server") s, Xvfb $(seconds_of "$play_x") s"
echo "  ffmpeg decode and scale:  $(seconds_of "$ffmpeg_cpu") s of processor ($(share_of "$ffmpeg_cpu" "$seconds")%)"
echo "  tlflash.exe empty window: $(seconds_of "$empty_cpu") s of processor, resident $((empty_rss / 1024)) MB"
awk -v p="$play_cpu" -v f="$ffmpeg_cpu" -v pr="$play_rss" -v er="$empty_rss" 'BEGIN {
  printf "  ratio program / ffmpeg (processor): %.2f\n", p / (f > 0 ? f : 1)
  printf "  ratio playing / empty window (memory): %.2f\n", pr / (er > 0 ? er : 1)
}'
