#!/usr/bin/env bash
# Builds the native tree (portable code and its tests, sanitised), the Windows tree, and/or the
# release tree (optimised, unsanitised: the benchmarks in bench/ and swfrender).
#   build.sh [all|native|windows] [target...]   (targets of the Windows tree; all when none)
#   build.sh release [target...]                (build/release; all its targets when none)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
what="${1:-all}"
shift || true
# A tree is configured once; afterwards its build runs CMake again by itself when a list of
# sources or a CMake file has changed.
configure() {
  local tree="$1"
  shift
  [ -f "$tree/CMakeFiles/cmake.check_cache" ] || cmake -S "$root" -B "$tree" "$@" >/dev/null
}
if [ "$what" = all ] || [ "$what" = native ]; then
  configure "$root/build/native" -DCMAKE_BUILD_TYPE=Debug
  cmake --build "$root/build/native" -j "$jobs"
fi
if [ "$what" = release ]; then
  configure "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTL_RELEASE=ON
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$root/build/release" -j "$jobs" "${targets[@]}"
fi
if [ "$what" = all ] || [ "$what" = windows ]; then
  # libjpeg-turbo for MinGW, cross-built from Debian's source once per build tree.
  bash "$root/scripts/build-libjpeg-mingw.sh" "$root/build/win/deps"
  # libavcodec with the decoders of Flash video and Nellymoser, likewise.
  bash "$root/scripts/build-ffmpeg-mingw.sh" "$root/build/win/deps"
  configure "$root/build/win" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$root/build/win" -j "$jobs" "${targets[@]}"
fi
