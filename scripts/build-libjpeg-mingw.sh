#!/usr/bin/env bash
# Cross-builds libjpeg-turbo for the Windows tree: Debian ships no MinGW build of it, so this takes
# Debian's source package of the same version the native build links (libjpeg62-turbo-dev), with
# Debian's patches, and builds its static library for i686 with the SIMD code assembled by nasm.
#   build-libjpeg-mingw.sh DEPS_DIR
# Installs DEPS_DIR/libjpeg-turbo/{lib/libjpeg.a,include/*.h}. Runs once per build tree: when the
# library is there it returns at once. The unpacked source stays in DEPS_DIR (the build tree).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/libjpeg-turbo"
# Each function and datum in a section of its own, so the program's link keeps only what it uses.
# A library built with other flags is built again.
cflags="-ffunction-sections -fdata-sections"
if [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ] &&
  [ "$(cat "$prefix/cflags" 2>/dev/null)" = "$cflags" ]; then exit 0; fi

start=$(date +%s)
work="$deps/libjpeg-turbo-build"
rm -rf "$work" "$prefix"
bash "$root/scripts/fetch-libjpeg-source.sh" "$work/src"

echo "libjpeg-turbo: cross-building the static library (i686, SIMD)"
cmake -S "$work/src" -B "$work/obj" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_ASM_NASM_COMPILER=nasm \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$cflags" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  >"$work/configure.log"
cmake --build "$work/obj" --target jpeg-static -j "$(nproc)" >"$work/build.log"

mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/obj/libjpeg.a" "$prefix/lib/"
cp "$work/src/jpeglib.h" "$work/src/jmorecfg.h" "$work/src/jerror.h" "$work/obj/jconfig.h" \
  "$prefix/include/"
echo "$cflags" >"$prefix/cflags"
echo "libjpeg-turbo: built in $(($(date +%s) - start)) s into $prefix"
