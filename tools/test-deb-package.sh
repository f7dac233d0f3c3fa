#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package of a build directory, unpacks it into a scratch
# root and runs the program from there.  Usage: tools/test-deb-package.sh BUILD-DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tamrik_*.deb)
dpkg-deb --field "$deb" Package Depends Maintainer
mkdir "$work/root"
dpkg -x "$deb" "$work/root"
for f in usr/bin/tamrik usr/share/applications/tamrik.desktop \
         usr/share/icons/hicolor/64x64/apps/tamrik.png usr/share/man/man6/tamrik.6; do
  [ -s "$work/root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
version=$("$work/root/usr/bin/tamrik" --version)
echo "$version"
[ "$version" = "tamrik 0.1.0" ]
