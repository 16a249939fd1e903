#!/usr/bin/env bash
# Builds the libFuzzer target over the sound decoders and the player's sound tags
# (tools/fuzz_codecs.cpp) with clang and runs it.
#   scripts/fuzz_codecs.sh [seconds=60] [more libFuzzer options...]
# Everything goes to build/fuzz_codecs/: the binary, the growing corpus, the seeds (our MP3
# fixtures behind the byte that selects the MP3 decoder, and movies of sound tags made from
# them for the player) and crash inputs. Exit status is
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
# The player's path needs the whole engine.
clang++ "${flags[@]}" -I"$root/tools" $(find "$root/src/swf" -name "*.cpp" -not -path "*/swf/fonts/*") "$root/src/base/file_io.cpp" \
  "$root/tools/swf_writer/swf_writer.cpp" "$root/tools/fuzz_codecs.cpp" -lz -ljpeg -lavcodec -lavutil -o "$out/fuzz_codecs"

for f in "$root"/tests/fixtures/mp3/*.mp3; do
  { printf '\x00'; cat "$f"; } > "$out/seeds/$(basename "$f")"
  { printf '\x01'; head -c 3000 "$f"; } > "$out/seeds/head_$(basename "$f")"
  # As a DefineSound body: MP3, 44 kHz, 16-bit stereo; 20000 samples; a looping record.
  { printf '\x07\x2f\x20\x4e\x00\x07\x10\x80\x03\x02\x0a\xff\x80\x00\x00'; head -c 3000 "$f"; } \
    > "$out/seeds/tag_$(basename "$f")"
done

# Movies for the player's path (selector 8): an MP3 stream head and a block per frame, the
# fixture's bytes as the blocks' data; and a PCM sound started on frame 2 and stopped on frame 4.
if command -v python3 >/dev/null; then
  python3 - "$out/seeds" "$root"/tests/fixtures/mp3/*.mp3 <<'PY'
import os, struct, sys
seeds = sys.argv[1]
def record(selector, body=b''):
    return bytes([selector, len(body)]) + body
def block(selector, body):  # stream blocks and sounds: the length byte counts 8 bytes
    body = body[:255 * 8]
    body += b'\0' * (-len(body) % 8)
    return bytes([selector, len(body) // 8]) + body
show = bytes([7])
for path in sys.argv[2:]:
    mp3 = open(path, 'rb').read()
    seed = b'\x08\x0b' + record(0, bytes([0x2f, 0x2f]) + struct.pack('<Hh', 1152, 0))
    for i in range(6):
        seed += block(2, struct.pack('<Hh', 1152, 0) + mp3[i * 1000:i * 1000 + 1000]) + show
    open(os.path.join(seeds, 'player_' + os.path.basename(path)), 'wb').write(seed)
pcm = struct.pack('<2000h', *[(i * 97) % 20000 - 10000 for i in range(2000)])
seed = b'\x08\x0b' + block(3, struct.pack('<HBI', 5, 0x3e, 2000) + pcm) + show
seed += record(4, struct.pack('<HB', 5, 0x04) + struct.pack('<H', 3)) + show + show
seed += record(4, struct.pack('<HB', 5, 0x20)) + show
seed += bytes([8]) + record(0, bytes([0x3e, 0x3e]) + struct.pack('<H', 200)) + block(2, pcm[:400]) + show + bytes([8])
open(os.path.join(seeds, 'player_pcm_event_and_sprite'), 'wb').write(seed)
PY
fi

echo "fuzz: running for ${seconds}s"
"$out/fuzz_codecs" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@"
