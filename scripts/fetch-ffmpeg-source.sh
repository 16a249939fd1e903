#!/usr/bin/env bash
# Unpacks Debian's source package of FFmpeg, the version the native build links (libavcodec-dev),
# with Debian's patches applied, into DEST (replaced if there).
#   fetch-ffmpeg-source.sh DEST
# Needs deb-src in the apt sources (scripts/setup.sh adds it).
set -euo pipefail
dest="$1"
version="$(dpkg-query -W -f='${Version}' libavcodec-dev)"
download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
chmod 755 "$download"  # apt's download user must be able to write here
chown _apt "$download" 2>/dev/null || true
cd "$download"
echo "ffmpeg: fetching Debian's source package $version"
# Refresh the package lists once if the source package is not known yet.
apt-get source -q --download-only "ffmpeg=$version" ||
  { apt-get update -q && apt-get source -q --download-only "ffmpeg=$version"; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
# apt has checked the files against the signed archive index already.
dpkg-source -q --no-check -x ./*.dsc "$dest" >/dev/null
