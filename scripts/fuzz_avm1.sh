#!/usr/bin/env bash
# Builds the libFuzzer target over the ActionScript interpreter (tools/fuzz_avm1.cpp) with clang
# and runs it.
#   scripts/fuzz_avm1.sh [seconds=60] [more libFuzzer options...]
# Everything goes to build/fuzz_avm1/: the binary, the growing corpus (corpus/), seed scripts
# written by tools/avm1_seeds.cpp (seeds/) and crash inputs (crashes/). Exit status is
# libFuzzer's: non-zero when it found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz_avm1"
mkdir -p "$out/corpus" "$out/seeds" "$out/crashes"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer -I"$root/src" -I"$root/tests/native" -I"$root/tests/support" -I"$root/tools")
echo "fuzz: building $out/fuzz_avm1"
# The whole engine: the actions also run inside a real player. The FreeType fonts serve the
# native tests and tools only; the player does without them.
clang++ "${flags[@]}" $(find "$root/src/swf" -name "*.cpp" -not -path "*/swf/fonts/*") "$root/src/base/file_io.cpp" "$root/tools/swf_writer/swf_writer.cpp" \
  "$root/tools/fuzz_avm1.cpp" -lz -ljpeg -lavcodec -lavutil -o "$out/fuzz_avm1"
c++ -std=c++20 -O1 -I"$root/tests/support" -o "$out/avm1_seeds" "$root/tools/avm1_seeds.cpp" \
  "$root/tests/support/action_assembler.cpp"
"$out/avm1_seeds" "$out/seeds"

# Action codes and the record headers of the actions that carry data.
cat > "$out/avm1.dict" <<'DICT'
"\x96\x02\x00\x07"
"\x96\x05\x00\x00"
"\x1c"
"\x1d"
"\x26"
"\x3d"
"\x52"
"\x4e"
"\x4f"
"\x99\x02\x00"
"\x9d\x02\x00"
"\x9b"
"\x8e"
"\x8f"
"\x94\x02\x00"
"\x88"
"\x69"
"\x2a"
DICT

echo "fuzz: running for ${seconds}s"
"$out/fuzz_avm1" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -dict="$out/avm1.dict" -artifact_prefix="$out/crashes/" \
  -print_final_stats=1 "$@"
