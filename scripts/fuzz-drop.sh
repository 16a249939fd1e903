#!/usr/bin/env bash
# Builds the libFuzzer target over the dropped-data readers (tools/fuzz_drop_data.cpp) with
# clang and runs it.   scripts/fuzz-drop.sh [seconds=60] [more libFuzzer options...]
# Output in build/fuzz-drop/: the binary, the corpus and crash inputs. Exit status is
# libFuzzer's: non-zero when it found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz-drop"
mkdir -p "$out/corpus" "$out/crashes"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -finput-charset=UTF-8 -I"$root/src" \
  "$root/src/playlist/drop_data.cpp" "$root/src/base/text.cpp" "$root/tools/fuzz_drop_data.cpp" \
  -o "$out/fuzz_drop_data"
printf '[InternetShortcut]\r\nURL=http://a/x.swf\r\n' > "$out/corpus/seed_shortcut"
printf '\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0a.swf\0b\0\0' > "$out/corpus/seed_drop"
"$out/fuzz_drop_data" "$out/corpus" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@"
