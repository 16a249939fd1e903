#!/usr/bin/env bash
# Builds one libFuzzer target with clang (address and undefined-behaviour sanitizers) and runs it.
#   scripts/fuzz.sh TARGET [seconds=60] [more libFuzzer options...]
#   scripts/fuzz.sh --list
# Output in build/fuzz/TARGET/: the binary, the growing corpus (corpus/), the seeds of this run
# (seeds/: the committed ones in tests/fuzz_seeds/TARGET/, plus any taken from ../shared/corpus)
# and crash inputs (crashes/). The sources' objects are shared by all targets in build/fuzz/obj/
# and rebuilt when a source or a header it includes changes. A dictionary is used when
# tests/fuzz_seeds/TARGET.dict exists. Exit status is libFuzzer's: non-zero when it found a crash.
# New seeds: scripts/make-fuzz-seeds.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# One row per target: name | the target's source | other sources (globs) and libraries | the
# target's own libFuzzer options. @engine stands for the whole movie engine, @jpeg for a
# libjpeg-turbo built with the same instrumentation (so the sanitizers see inside it).
targets=(
  "swf      | tools/fuzz_swf.cpp       | @engine -lz -ljpeg -lavcodec -lavutil | -max_len=131072"
  "avm1     | tools/fuzz_avm1.cpp      | @engine tools/swf_writer/swf_writer.cpp -lz -ljpeg -lavcodec -lavutil | -max_len=4096"
  "codecs   | tools/fuzz_codecs.cpp    | @engine tools/swf_writer/swf_writer.cpp -lz -ljpeg -lavcodec -lavutil | -max_len=65536"
  "video    | tools/fuzz_video.cpp     | @engine -lz -ljpeg -lavcodec -lavutil | -max_len=262144"
  "image    | tools/fuzz_image.cpp     | src/swf/codec/{image,jpeg_stream,jpeg_decoder,png_decoder,gif_decoder,lossless_decoder}.cpp @jpeg -lz | -max_len=65536"
  "web      | tools/fuzz_web.cpp       | src/web/html/*.cpp src/web/{text_cutting,search_results,link_safety}.cpp src/base/text.cpp | -max_len=65536"
  "drop     | tools/fuzz_drop_data.cpp | src/playlist/drop_data.cpp src/base/text.cpp | -max_len=4096"
  "settings | tools/fuzz_settings.cpp  | src/app/settings_file.cpp src/base/{text,file_io}.cpp | -max_len=4096"
  "playlist | tools/fuzz_playlist.cpp  | src/playlist/playlist_file.cpp | -max_len=4096"
)
# The engine's portable code; the FreeType fonts of the native tools stay out (the player asks
# its host for outlines, and the fuzz targets make up fonts of their own).
engine_sources() {
  (cd "$root" && find src/swf -name '*.cpp' -not -path 'src/swf/fonts/*' | sort)
  echo src/base/file_io.cpp
}

field() { echo "$1" | cut -d'|' -f"$2" | xargs; }

if [ "${1:-}" = "--list" ] || [ $# -eq 0 ]; then
  for row in "${targets[@]}"; do echo "$(field "$row" 1)"; done
  [ $# -eq 0 ] && { echo "usage: scripts/fuzz.sh TARGET [seconds] [libFuzzer options...]" >&2; exit 2; }
  exit 0
fi
name="$1"
shift
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
row=""
for candidate in "${targets[@]}"; do
  [ "$(field "$candidate" 1)" = "$name" ] && row="$candidate"
done
[ -n "$row" ] || { echo "fuzz: no target '$name' (scripts/fuzz.sh --list)" >&2; exit 2; }

top="$root/build/fuzz"
out="$top/$name"
mkdir -p "$out/corpus" "$out/crashes"
rm -rf "$out/seeds"
mkdir -p "$out/seeds"
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# An instrumented libjpeg-turbo: Debian's source of the version the program links, its C code
# (SIMD off), built once.
jpeg_library() {
  local jpeg="$top/deps/libjpeg-turbo"
  if [ ! -f "$jpeg/lib/libjpeg.a" ]; then
    bash "$root/scripts/fetch-libjpeg-source.sh" "$top/deps/src" >&2
    echo "fuzz: building an instrumented libjpeg-turbo" >&2
    CC=clang cmake -S "$top/deps/src" -B "$top/deps/obj" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS="-g -O1 -fsanitize=fuzzer-no-link ${sanitize[*]}" -DENABLE_SHARED=OFF \
      -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >"$top/deps/configure.log"
    cmake --build "$top/deps/obj" --target jpeg-static -j2 >"$top/deps/build.log"
    mkdir -p "$jpeg/lib"
    cp "$top/deps/obj/libjpeg.a" "$jpeg/lib/"
  fi
  echo "$jpeg/lib/libjpeg.a"
}

# The row's sources and libraries, globs expanded from the repository's root.
sources=("$(field "$row" 2)")
libraries=()
for word in $(cd "$root" && eval "echo $(field "$row" 3)"); do
  case "$word" in
    @engine) mapfile -t -O "${#sources[@]}" sources < <(engine_sources) ;;
    @jpeg) libraries+=("$(jpeg_library)") ;;
    -*) libraries+=("$word") ;;
    *) sources+=("$word") ;;
  esac
done
# shellcheck disable=SC2207
options=($(field "$row" 4))

# Objects under build/fuzz/obj, rebuilt by make when their source or an included header changes.
echo "fuzz: building $out/fuzz_$name"
objects=()
for source in "${sources[@]}"; do objects+=("obj/${source%.cpp}.o"); done
nice -n 10 make --no-print-directory -s -C "$top" -j2 -f - "${objects[@]}" <<MAKE
CXXFLAGS := -std=c++20 -g -O1 -fsanitize=fuzzer-no-link ${sanitize[*]} -finput-charset=UTF-8 \
  -I$root/src -I$root/tools -I$root/tests/native -I$root/tests/support
obj/%.o: $root/%.cpp
	@mkdir -p \$(dir \$@)
	clang++ \$(CXXFLAGS) -MMD -MP -c \$< -o \$@
-include \$(shell find obj -name '*.d' 2>/dev/null)
MAKE
(cd "$top" && clang++ -fsanitize=fuzzer "${sanitize[@]}" "${objects[@]}" "${libraries[@]}" -o "$out/fuzz_$name")

# Seeds: the committed ones, and for some targets real files from the shared corpus.
cp "$root/tests/fuzz_seeds/$name"/* "$out/seeds/"
corpus="$root/../shared/corpus"
if [ -d "$corpus" ]; then
  case "$name" in
    swf)
      find "$corpus" -name '*.swf' -print0 | while IFS= read -r -d '' f; do
        cp "$f" "$out/seeds/shared_$(echo "${f#"$corpus"/}" | tr '/' '_')"
      done ;;
    image)  # the bitmaps of real movies: a few JPEGs of each ffmpeg movie, FreeHEP's JPEG3 and lossless
      python3 - "$out/seeds" "$corpus" <<'PY'
import os, struct, sys, zlib
seeds, corpus = sys.argv[1:]
def put(name, data): open(os.path.join(seeds, 'shared_' + name), 'wb').write(data)
def tags(path):
    data = open(path, 'rb').read()
    if data[:1] == b'C': data = data[:8] + zlib.decompress(data[8:])
    pos = 8 + (5 + 4 * (data[8] >> 3) + 7) // 8 + 4
    while pos + 2 <= len(data):
        head, = struct.unpack_from('<H', data, pos); pos += 2
        length = head & 0x3F
        if length == 0x3F: length, = struct.unpack_from('<I', data, pos); pos += 4
        yield head >> 6, data[pos:pos + length]; pos += length
for folder in ('ffmpeg', 'freehep'):
    d = os.path.join(corpus, folder)
    if not os.path.isdir(d): continue
    for name in sorted(os.listdir(d)):
        if not name.endswith('.swf'): continue
        taken = 0
        for code, body in tags(os.path.join(d, name)):
            if code == 21 and taken < 3: put(f'{name}.{taken}', b'\x01\x00' + struct.pack('<I', len(body) - 2) + body[2:]); taken += 1
            if code == 35: put(f'{name}.{taken}', b'\x01\x00' + body[2:]); taken += 1
            if code == 36:  # format, width, height, [table size], zlib data
                table, rest = (body[7:8], body[8:]) if body[2] == 3 else (b'\0', body[7:])
                put(f'{name}.{taken}', b'\x04' + body[2:7] + table + b'\x01' + rest); taken += 1
PY
      ;;
  esac
fi
dict=()
[ -f "$root/tests/fuzz_seeds/$name.dict" ] && dict=(-dict="$root/tests/fuzz_seeds/$name.dict")

echo "fuzz: running $name for ${seconds}s"
"$out/fuzz_$name" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 "${dict[@]}" "${options[@]}" -artifact_prefix="$out/crashes/" \
  -print_final_stats=1 "$@"
