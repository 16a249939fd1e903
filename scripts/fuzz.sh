#!/usr/bin/env bash
# Builds the libFuzzer target over the SWF engine (tools/fuzz_swf.cpp) with clang and runs it.
#   scripts/fuzz.sh [seconds=60] [more libFuzzer options...]
# Everything goes to build/fuzz/: the binary, the growing corpus (corpus/), the seeds copied at
# run time from ../shared/corpus and made by our generators (seeds/), and crash inputs
# (crashes/). Exit status is libFuzzer's: non-zero when it found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz"
mkdir -p "$out/corpus" "$out/seeds" "$out/crashes"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer -I"$root/src")
echo "fuzz: building $out/fuzz_swf"
# The engine's portable code; the FreeType fonts of the native tools stay out (the fuzzer makes
# up a font of its own).
clang++ "${flags[@]}" $(find "$root/src/swf" -name "*.cpp" -not -path "*/fonts/*") "$root/src/base/file_io.cpp" "$root/tools/fuzz_swf.cpp" -lz -ljpeg -lavcodec -lavutil -o "$out/fuzz_swf"

# Seeds: the shared corpus (real files of third-party tools), our own movies made with the
# shared SWF writer (tools/make_fuzz_seeds.cpp), and the demo movie in its three containers.
corpus="$root/../shared/corpus"
if [ -d "$corpus" ]; then
  find "$corpus" -name '*.swf' -print0 | while IFS= read -r -d '' f; do
    cp "$f" "$out/seeds/$(echo "${f#"$corpus"/}" | tr '/' '_')"
  done
fi
c++ -std=c++20 -O2 -o "$out/make_demo_swf" "$root/tools/make_demo_swf.cpp" "$root/tools/swf_writer/swf_writer.cpp" -lz
"$out/make_demo_swf" "$out/seeds/demo_fws.swf"
c++ -std=c++20 -O2 -o "$out/make_fuzz_seeds" "$root/tools/make_fuzz_seeds.cpp" "$root/tools/swf_writer/swf_writer.cpp" -lz
"$out/make_fuzz_seeds" "$out/seeds"
if command -v python3 >/dev/null; then
  python3 - "$out/seeds/demo_fws.swf" "$out/seeds" <<'PY'
import lzma, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
fws = open(src, 'rb').read()
body = fws[8:]
open(dst + '/demo_cws.swf', 'wb').write(b'C' + fws[1:8] + zlib.compress(body, 9))
alone = lzma.compress(body, format=lzma.FORMAT_ALONE)  # props(5) + size(8) + data with end marker
raw = alone[13:]
open(dst + '/demo_zws.swf', 'wb').write(b'Z' + fws[1:8] + struct.pack('<I', len(raw)) + alone[:5] + raw)
PY
fi

cat > "$out/swf.dict" <<'DICT'
"FWS"
"CWS"
"ZWS"
"\x40\x00"
"\x00\x00"
"\xbf\x06"
"\x07\x00"
"\x81\x02\x00"
"\x8c"
"<p align=\"center\">"
"</p>"
"<br>"
"<font face=\"_sans\" size=\"+2\" color=\"#FF0000\">"
"</font>"
"<b>"
"<i>"
"<u>"
"<a href=\"x\">"
"&lt;"
"&#20013;"
"\xd6\xd0"
"\xe4\xb8\xad"
DICT

echo "fuzz: running for ${seconds}s"
"$out/fuzz_swf" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=131072 \
  -timeout=10 -rss_limit_mb=2048 -dict="$out/swf.dict" -artifact_prefix="$out/crashes/" \
  -print_final_stats=1 "$@"
