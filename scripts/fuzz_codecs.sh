#!/usr/bin/env bash
# Builds the libFuzzer target over the sound decoders (tools/fuzz_codecs.cpp) with clang and runs it.
#   scripts/fuzz_codecs.sh [seconds=60] [more libFuzzer options...]
# Everything goes to build/fuzz_codecs/: the binary, the growing corpus, the seeds (our MP3
# fixtures behind the byte that selects the MP3 decoder) and crash inputs. Exit status is
# libFuzzer's: non-zero when it found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz_codecs"
mkdir -p "$out/corpus" "$out/seeds" "$out/crashes"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer -I"$root/src")
echo "fuzz: building $out/fuzz_codecs"
clang++ "${flags[@]}" "$root"/src/swf/codec/mp3_*.cpp "$root"/src/swf/codec/adpcm.cpp \
  "$root"/src/swf/codec/pcm.cpp "$root"/src/swf/codec/sound_format.cpp "$root"/src/swf/sound/*.cpp \
  "$root/tools/fuzz_codecs.cpp" -o "$out/fuzz_codecs"

for f in "$root"/tests/fixtures/mp3/*.mp3; do
  { printf '\x00'; cat "$f"; } > "$out/seeds/$(basename "$f")"
  { printf '\x01'; head -c 3000 "$f"; } > "$out/seeds/head_$(basename "$f")"
  # As a DefineSound body: MP3, 44 kHz, 16-bit stereo; 20000 samples; a looping record.
  { printf '\x07\x2f\x20\x4e\x00\x07\x10\x80\x03\x02\x0a\xff\x80\x00\x00'; head -c 3000 "$f"; } \
    > "$out/seeds/tag_$(basename "$f")"
done

echo "fuzz: running for ${seconds}s"
"$out/fuzz_codecs" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@"
