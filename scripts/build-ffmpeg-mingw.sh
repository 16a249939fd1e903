#!/usr/bin/env bash
# Cross-builds a minimal libavcodec (with libavutil) for the Windows tree: Debian ships no MinGW
# build of it, so this takes Debian's source package of the same version the native build links
# (libavcodec-dev), with Debian's patches, and builds static libraries for i686 holding only the
# decoders the player uses: Sorenson H.263, VP6 (with alpha), Screen Video 1 and 2, Nellymoser.
#   build-ffmpeg-mingw.sh DEPS_DIR
# Installs DEPS_DIR/ffmpeg/{lib/libavcodec.a,lib/libavutil.a,include/...}. Runs once per build
# tree: when the libraries are there it returns at once. The unpacked source stays in DEPS_DIR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/ffmpeg"
# A library configured otherwise is built again.
options="--enable-cross-compile --cross-prefix=i686-w64-mingw32- --arch=x86 --target-os=mingw32
  --disable-everything --disable-programs --disable-doc --disable-network --disable-autodetect
  --disable-avdevice --disable-avformat --disable-swscale --disable-swresample --disable-postproc
  --disable-avfilter --disable-debug --enable-static --disable-shared
  --enable-small --enable-zlib --enable-decoder=flv,vp6f,vp6a,flashsv,flashsv2,nellymoser
  --extra-cflags=-ffunction-sections --extra-cflags=-fdata-sections
  --extra-cflags=-I/usr/i686-w64-mingw32/include --extra-ldflags=-L/usr/i686-w64-mingw32/lib"
if [ -f "$prefix/lib/libavcodec.a" ] && [ -f "$prefix/lib/libavutil.a" ] &&
  [ "$(cat "$prefix/options" 2>/dev/null)" = "$options" ]; then exit 0; fi

start=$(date +%s)
work="$deps/ffmpeg-build"
rm -rf "$work" "$prefix"
bash "$root/scripts/fetch-ffmpeg-source.sh" "$work/src"

echo "ffmpeg: cross-building libavcodec and libavutil (i686, decoders of Flash video only)"
mkdir -p "$work/obj"
cd "$work/obj"
# shellcheck disable=SC2086  # the options are words
"$work/src/configure" --prefix="$prefix" $options >"$work/configure.log" 2>&1 ||
  { tail -20 "$work/configure.log" >&2; exit 1; }
# The random seed's use of bcrypt.dll goes (nothing here needs it): the program imports only
# the DLLs every Windows has.
sed -i 's/^#define HAVE_BCRYPT 1$/#define HAVE_BCRYPT 0/' config.h
make -j "$(nproc)" >"$work/build.log" 2>&1 || { tail -20 "$work/build.log" >&2; exit 1; }
make install >>"$work/build.log" 2>&1
echo "$options" >"$prefix/options"
echo "ffmpeg: built in $(($(date +%s) - start)) s into $prefix"
