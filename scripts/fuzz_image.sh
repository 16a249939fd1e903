#!/usr/bin/env bash
# Builds the libFuzzer target over the image decoders (tools/fuzz_image.cpp) with clang and runs it.
#   scripts/fuzz_image.sh [seconds=60] [more libFuzzer options...]
# libjpeg-turbo is fuzzed with our JPEG layer: Debian's source of the version we link is built
# once into build/fuzz_image/deps with the same instrumentation (its C code, SIMD off, so the
# sanitizers see every access). Everything goes to build/fuzz_image/: the binary, the growing
# corpus (corpus/), seeds (seeds/: pictures made with ImageMagick, the bitmaps of the shared
# corpus, lossless bitmaps made here) and crash inputs (crashes/). Exit status is libFuzzer's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz_image"
mkdir -p "$out/corpus" "$out/seeds" "$out/crashes"
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

jpeg="$out/deps/libjpeg-turbo"
if [ ! -f "$jpeg/lib/libjpeg.a" ]; then
  start=$(date +%s)
  bash "$root/scripts/fetch-libjpeg-source.sh" "$out/deps/src"
  echo "fuzz: building an instrumented libjpeg-turbo"
  CC=clang cmake -S "$out/deps/src" -B "$out/deps/obj" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="-g -O1 $sanitize" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    >"$out/deps/configure.log"
  cmake --build "$out/deps/obj" --target jpeg-static -j "$(nproc)" >"$out/deps/build.log"
  mkdir -p "$jpeg/lib" "$jpeg/include"
  cp "$out/deps/obj/libjpeg.a" "$jpeg/lib/"
  cp "$out/deps/src/jpeglib.h" "$out/deps/src/jmorecfg.h" "$out/deps/src/jerror.h" \
    "$out/deps/obj/jconfig.h" "$jpeg/include/"
  echo "fuzz: libjpeg-turbo built in $(($(date +%s) - start)) s"
fi

echo "fuzz: building $out/fuzz_image"
clang++ -std=c++20 -g -O1 ${sanitize/fuzzer-no-link/fuzzer} -I"$root/src" -I"$jpeg/include" \
  "$root"/src/swf/codec/{image,jpeg_stream,jpeg_decoder,png_decoder,gif_decoder,lossless_decoder}.cpp \
  "$root/tools/fuzz_image.cpp" "$jpeg/lib/libjpeg.a" -lz -o "$out/fuzz_image"

# Seeds, each behind the byte that picks its decoder (see tools/fuzz_image.cpp).
pictures="$out/pictures"
mkdir -p "$pictures"
if command -v convert >/dev/null; then
  src=(-size 24x17 gradient:red-blue)
  convert "${src[@]}" -sampling-factor 2x2 "$pictures/j420.jpg"
  convert "${src[@]}" -sampling-factor 2x1 "$pictures/j422.jpg"
  convert "${src[@]}" -sampling-factor 1x1 -interlace JPEG "$pictures/j444p.jpg"
  convert "${src[@]}" -colorspace Gray "$pictures/jgray.jpg"
  convert "${src[@]}" -colorspace CMYK "$pictures/jcmyk.jpg"
  for depth in 1 2 4 8 16; do
    convert "${src[@]}" -colorspace Gray -depth $depth -define png:color-type=0 "$pictures/p_g$depth.png"
  done
  convert "${src[@]}" "PNG24:$pictures/p_rgb8.png"
  convert "${src[@]}" "PNG48:$pictures/p_rgb16.png"
  convert "${src[@]}" -alpha set -channel A -evaluate set 50% "PNG32:$pictures/p_rgba8.png"
  convert "${src[@]}" -alpha set -channel A -evaluate set 50% "PNG64:$pictures/p_rgba16.png"
  convert "${src[@]}" -colorspace Gray -alpha set -define png:color-type=4 "$pictures/p_ga.png"
  convert "${src[@]}" -colors 7 "PNG8:$pictures/p_pal.png"
  convert "${src[@]}" -interlace PNG "PNG24:$pictures/p_adam7.png"
  convert "${src[@]}" -colors 16 "$pictures/g16.gif"
  convert "${src[@]}" -colors 200 -interlace GIF "$pictures/g_interlaced.gif"
  convert "${src[@]}" -colors 8 -transparent blue "$pictures/g_transparent.gif"
fi
python3 - "$pictures" "$out/seeds" "$root/../shared/corpus" <<'PY'
import os, struct, sys, zlib
pictures, seeds, corpus = sys.argv[1:]
def put(name, data): open(os.path.join(seeds, name), 'wb').write(data)
def jpeg3(image, alpha=b''): return struct.pack('<I', len(image)) + image + alpha
for name in sorted(os.listdir(pictures)):
    data = open(os.path.join(pictures, name), 'rb').read()
    ext = name.rsplit('.', 1)[1]
    if ext == 'jpg':
        put(name + '.0', b'\x00\x00\x00' + data)
        # The same JPEG as JPEGTables (everything before the frame header) and DefineBits data.
        pos = 2
        while pos + 4 <= len(data) and data[pos] == 0xFF and data[pos + 1] not in (0xC0, 0xC1, 0xC2):
            pos += 2 + struct.unpack_from('>H', data, pos + 2)[0]
        tables = data[:pos] + b'\xff\xd9'
        put(name + '.0split', b'\x00' + struct.pack('<H', len(tables)) + tables + b'\xff\xd8' + data[pos:])
        put(name + '.1', b'\x01\x00' + jpeg3(b'\xff\xd8\xff\xd9' + data, zlib.compress(bytes(range(256)) * 2)))
    put(name + '.' + {'jpg': '1', 'png': '2', 'gif': '3'}[ext],
        (b'\x01\x00' + jpeg3(data)) if ext == 'jpg' else bytes([{'png': 2, 'gif': 3}[ext]]) + data)
# Lossless bitmaps of each format, 5 x 3.
def lossless(fmt, w, h, table, alpha, raw):
    return b'\x04' + bytes([fmt]) + struct.pack('<HH', w, h) + bytes([table, alpha]) + zlib.compress(raw)
rows = b''.join(bytes([i % 4 for i in range(5)]) + b'\0\0\0' for _ in range(3))
put('lossless3rgb', lossless(3, 5, 3, 3, 0, bytes(range(12)) + rows))
put('lossless3rgba', lossless(3, 5, 3, 3, 1, bytes(range(16)) + rows))
put('lossless4', lossless(4, 5, 3, 0, 0, (b'\x7c\x00' * 5 + b'\0\0') * 3))
put('lossless5', lossless(5, 5, 3, 0, 1, b'\x80\x40\x20\x10' * 15))
# The bitmaps of real movies: a few JPEGs of each ffmpeg movie, FreeHEP's JPEG3 and lossless.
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
            if code == 21 and taken < 3: put(f'{name}.{taken}', b'\x01\x00' + jpeg3(body[2:])); taken += 1
            if code == 35: put(f'{name}.{taken}', b'\x01\x00' + body[2:]); taken += 1
            if code == 36:  # format, width, height, [table size], zlib data
                table, rest = (body[7:8], body[8:]) if body[2] == 3 else (b'\0', body[7:])
                put(f'{name}.{taken}', b'\x04' + body[2:7] + table + b'\x01' + rest); taken += 1
PY

cat > "$out/image.dict" <<'DICT'
"\xff\xd8"
"\xff\xd9"
"\xff\xda"
"\xff\xc0"
"\xff\xc2"
"\xff\xc4"
"\xff\xdb"
"\xff\xdd"
"\xff\xee"
"IHDR"
"PLTE"
"tRNS"
"IDAT"
"IEND"
"GIF89a"
"\x21\xf9\x04"
"\x2c\x00\x00\x00\x00"
DICT

echo "fuzz: running for ${seconds}s"
"$out/fuzz_image" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -dict="$out/image.dict" -artifact_prefix="$out/crashes/" \
  -print_final_stats=1 "$@"
