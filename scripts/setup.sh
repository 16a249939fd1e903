#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (run as root). Quick when all is there.
set -euo pipefail

packages=(cmake g++ make googletest libgtest-dev libgmock-dev zlib1g-dev liblzma-dev
  g++-mingw-w64-i686 gcc-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32:i386 wine64 xvfb xauth x11-utils locales fonts-wqy-zenhei imagemagick
  clang libclang-rt-14-dev python3
  libcairo2-dev libmpg123-dev lame libjpeg62-turbo-dev libfreetype-dev nasm pulseaudio pulseaudio-utils
  dpkg-dev ffmpeg libpng-dev libgif-dev libavcodec-dev libavutil-dev pkg-config)

# Source packages too: the Windows build cross-compiles libjpeg-turbo and libavcodec from Debian's
# source packages (scripts/build-libjpeg-mingw.sh, scripts/build-ffmpeg-mingw.sh), since Debian
# ships no MinGW build of them.
sources_changed=0
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  if grep -q '^Types: deb$' /etc/apt/sources.list.d/debian.sources; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    sources_changed=1
  fi
elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src ' /etc/apt/sources.list; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > /etc/apt/sources.list.d/tlflash-src.list
  sources_changed=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  sources_changed=0
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
if [ "$sources_changed" = 1 ]; then apt-get update -q; fi

if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  sed -i 's/^# *zh_CN.UTF-8/zh_CN.UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
