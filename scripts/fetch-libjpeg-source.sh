#!/usr/bin/env bash
# Unpacks Debian's source package of libjpeg-turbo, the version the native build links
# (libjpeg62-turbo-dev), with Debian's patches applied, into DEST (replaced if there).
#   fetch-libjpeg-source.sh DEST
# Needs deb-src in the apt sources (scripts/setup.sh adds it).
set -euo pipefail
dest="$1"
version="$(dpkg-query -W -f='${Version}' libjpeg62-turbo-dev)"
download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
chmod 755 "$download"  # apt's download user must be able to write here
chown _apt "$download" 2>/dev/null || true
cd "$download"
echo "libjpeg-turbo: fetching Debian's source package $version"
# Refresh the package lists once if the source package is not known yet.
apt-get source -q --download-only "libjpeg-turbo=$version" ||
  { apt-get update -q && apt-get source -q --download-only "libjpeg-turbo=$version"; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
# apt has checked the files against the signed archive index already.
dpkg-source -q --no-check -x ./*.dsc "$dest" >/dev/null
