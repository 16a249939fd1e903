#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora committed in tests/fuzz_seeds/<target>/: a handful of
# small inputs per target, made by our own generators (the SWF writer, the action assembler),
# from our own MP3 fixtures, with ImageMagick, or by hand. Run it again after changing a
# generator or an input format, and commit what it writes.
#   scripts/make-fuzz-seeds.sh [target...]     (all targets when none is named)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds="$root/tests/fuzz_seeds"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fresh() { rm -rf "${seeds:?}/$1"; mkdir -p "$seeds/$1"; echo "$seeds/$1"; }

seeds_swf() {
  local dir
  dir="$(fresh swf)"
  c++ -std=c++20 -O1 -o "$work/make_fuzz_seeds" "$root/tools/make_fuzz_seeds.cpp" \
    "$root/tools/swf_writer/swf_writer.cpp" -lz
  c++ -std=c++20 -O1 -o "$work/make_demo_swf" "$root/tools/make_demo_swf.cpp" \
    "$root/tools/swf_writer/swf_writer.cpp" -lz
  "$work/make_fuzz_seeds" "$dir"
  rm "$dir/hostile_fws.swf"  # its compressed copy holds the same movie in a few hundred bytes
  "$work/make_demo_swf" "$work/demo.swf"
  # The demo movie in its three containers.
  python3 - "$work/demo.swf" "$dir" <<'PY'
import lzma, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
fws = open(src, 'rb').read()
body = fws[8:]
open(dst + '/demo_fws.swf', 'wb').write(fws)
open(dst + '/demo_cws.swf', 'wb').write(b'C' + fws[1:8] + zlib.compress(body, 9))
alone = lzma.compress(body, format=lzma.FORMAT_ALONE)  # props(5) + size(8) + data with end marker
raw = alone[13:]
open(dst + '/demo_zws.swf', 'wb').write(b'Z' + fws[1:8] + struct.pack('<I', len(raw)) + alone[:5] + raw)
PY
}

seeds_avm1() {
  local dir
  dir="$(fresh avm1)"
  c++ -std=c++20 -O1 -I"$root/tests/support" -o "$work/avm1_seeds" "$root/tools/avm1_seeds.cpp" \
    "$root/tests/support/action_assembler.cpp"
  "$work/avm1_seeds" "$dir"
}

# Inputs of tools/fuzz_codecs.cpp: a selector byte (path and channel count), then the data.
seeds_codecs() {
  local dir
  dir="$(fresh codecs)"
  python3 - "$dir" "$root"/tests/fixtures/mp3/{mpeg1_44k_joint,mpeg2_22k_joint,mpeg25_8k_stereo}.mp3 <<'PY'
import os, struct, sys
seeds = sys.argv[1]
def put(name, data): open(os.path.join(seeds, name), 'wb').write(data)
def record(selector, body=b''):
    return bytes([selector, len(body)]) + body
def block(selector, body):  # stream blocks and sounds: the length byte counts 8 bytes
    body = body[:255 * 8]
    body += b'\0' * (-len(body) % 8)
    return bytes([selector, len(body) // 8]) + body
show = bytes([7])
for path in sys.argv[2:]:
    mp3 = open(path, 'rb').read()[:2500]
    name = os.path.basename(path)[:-4]
    put('mp3_' + name, b'\x00' + mp3)
    # As a DefineSound body (MP3, 44 kHz, 16-bit stereo; 20000 samples) with a looping record.
    put('tag_' + name, b'\x07\x2f\x20\x4e\x00\x07\x10\x80\x03\x02\x0a\xff\x80\x00\x00' + mp3)
    # A movie: an MP3 stream head, then a block of the file per frame.
    seed = b'\x08\x0b' + record(0, bytes([0x2f, 0x2f]) + struct.pack('<Hh', 1152, 0))
    for i in range(3):
        seed += block(2, struct.pack('<Hh', 1152, 0) + mp3[i * 600:i * 600 + 600]) + show
    put('player_' + name, seed)
# ADPCM: a 4-bit stream of one channel and of two, each block led by its header.
def adpcm(channels, blocks):
    out = bytearray([0x80])  # 4 bits a sample (the top two bits of the first byte)
    for b in range(blocks):
        for c in range(channels):
            out += struct.pack('<h', 1000 * (b + c)) + bytes([0x15 + c])
        out += bytes((i * 37 + b) & 0xFF for i in range(2048 * channels // 8))
    return bytes(out)
put('adpcm_mono', b'\x02' + adpcm(1, 2))
put('adpcm_stereo', b'\x03' + adpcm(2, 2))
# PCM and a movie that starts a PCM sound on frame 2 and stops it on frame 4.
pcm = struct.pack('<600h', *[(i * 97) % 20000 - 10000 for i in range(600)])
put('pcm_stereo', b'\x05' + pcm)
seed = b'\x08\x0b' + block(3, struct.pack('<HBI', 5, 0x3e, 600) + pcm) + show
seed += record(4, struct.pack('<HB', 5, 0x04) + struct.pack('<H', 3)) + show + show
seed += record(4, struct.pack('<HB', 5, 0x20)) + show
seed += bytes([8]) + record(0, bytes([0x3e, 0x3e]) + struct.pack('<H', 200)) + block(2, pcm[:400]) + show + bytes([8])
put('player_pcm_event_and_sprite', seed)
PY
}

# Inputs of tools/fuzz_image.cpp: a byte that picks the decoder, then the data.
seeds_image() {
  local dir pictures
  dir="$(fresh image)"
  pictures="$work/pictures"
  mkdir -p "$pictures"
  local src=(-size 12x9 gradient:red-blue)
  convert "${src[@]}" -sampling-factor 2x2 "$pictures/j420.jpg"
  convert "${src[@]}" -sampling-factor 1x1 -interlace JPEG "$pictures/j444p.jpg"
  convert "${src[@]}" -colorspace Gray "$pictures/jgray.jpg"
  convert "${src[@]}" -colorspace Gray -depth 4 -define png:color-type=0 "$pictures/p_g4.png"
  convert "${src[@]}" -alpha set -channel A -evaluate set 50% "PNG32:$pictures/p_rgba8.png"
  convert "${src[@]}" -colors 7 "PNG8:$pictures/p_pal.png"
  convert "${src[@]}" -interlace PNG "PNG48:$pictures/p_adam7_16.png"
  convert "${src[@]}" -colors 8 -transparent blue "$pictures/g_transparent.gif"
  convert "${src[@]}" -colors 16 -interlace GIF "$pictures/g_interlaced.gif"
  python3 - "$pictures" "$dir" <<'PY'
import os, struct, sys, zlib
pictures, seeds = sys.argv[1:]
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
        # With an alpha plane, behind the erroneous header some tools write.
        put(name + '.1alpha', b'\x01\x00' + jpeg3(b'\xff\xd8\xff\xd9' + data, zlib.compress(bytes(range(108)))))
    else:
        put(name + '.' + ext, bytes([{'png': 2, 'gif': 3}[ext]]) + data)
# Lossless bitmaps of each format, 5 x 3.
def lossless(fmt, w, h, table, alpha, raw):
    return b'\x04' + bytes([fmt]) + struct.pack('<HH', w, h) + bytes([table, alpha]) + zlib.compress(raw)
rows = b''.join(bytes([i % 4 for i in range(5)]) + b'\0\0\0' for _ in range(3))
put('lossless3rgb', lossless(3, 5, 3, 3, 0, bytes(range(12)) + rows))
put('lossless3rgba', lossless(3, 5, 3, 3, 1, bytes(range(16)) + rows))
put('lossless4', lossless(4, 5, 3, 0, 0, (b'\x7c\x00' * 5 + b'\0\0') * 3))
put('lossless5', lossless(5, 5, 3, 0, 1, b'\x80\x40\x20\x10' * 15))
PY
}

seeds_web() {
  local dir
  dir="$(fresh web)"
  printf '%s' '<html><body bgcolor=#E8F0FD topmargin="10"><table><tr><td>x<br><font color=#666666 size="2">y</font></td></tr></table><a href="a.swf" title="t">1</a><area href="/b.SWF"><base href="http://b/"></body>' > "$dir/page.htm"
  printf '%s' 'head 找到相关结果约1,230个<table border=0 cellpadding=0 cellspacing=0 id=Tbs rules=rows><td class="second"><a href="http://a/1.htm" onclick="f" target="_blank">t</a></td><td class="second"></td>' > "$dir/engine.htm"
  printf '%s' '<style>a {font-size: 9pt; color:#0000ff} body,td {font-size:12px}</style><script>if(a<b)</script><!-- c --><p>&lt;&#65;&amp;</p>' > "$dir/style.htm"
  printf '%s' '<a href="../up/x.swf">a</a><a href="javascript:go()">b</a><a href="file:///c:/m.swf">c</a><a href="mailto:x@y">d</a><img src="p.gif" width=9>' > "$dir/links.htm"
}

seeds_drop() {
  local dir
  dir="$(fresh drop)"
  printf '[InternetShortcut]\r\nURL=http://a/x.swf\r\n' > "$dir/shortcut"
  # A file-drop list: its 20-byte header, then names ended by NUL and the list by another.
  printf '\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0a.swf\0b\0\0' > "$dir/file_drop_ansi"
  printf '\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0a\0.\0s\0w\0f\0\0\0\0\0' > "$dir/file_drop_wide"
  printf 'http://host/dir/movie.swf\0' > "$dir/link_text"
}

seeds_settings() {
  local dir
  dir="$(fresh settings)"
  printf '[Options]\r\nVolume=80\r\nLoop=1\r\nLastDir=C:\\Movies\\\xd6\xd0\r\nColor=0xFF00FF\r\n\r\n[Window]\r\nLeft = -20\r\nTop=" 30 "\r\n' > "$dir/options.ini"
  printf '; comment\n[a]\nx=1\n[A]\nX=2\n=\n[b\nkey\n\xd6' > "$dir/odd_lines.ini"
}

seeds_playlist() {
  local dir
  dir="$(fresh playlist)"
  printf 'C:\\Movies\\a.swf\r\nhttp://host/b.swf\r\n\r\nD:\\\xd6\xd0\xce\xc4.swf\r\n' > "$dir/entries.lst"
  printf 'a\rb\nc\r\n\r\rd\0ignored' > "$dir/mixed_ends.lst"
}

all=(swf avm1 codecs image web drop settings playlist)
for target in "${@:-${all[@]}}"; do
  "seeds_$target"
  echo "seeds: $target: $(find "$seeds/$target" -type f | wc -l) files, $(du -sk "$seeds/$target" | cut -f1) KB"
done
