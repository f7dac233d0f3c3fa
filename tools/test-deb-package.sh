#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package of a build directory, has lintian check it (any
# error or warning fails), unpacks it into a scratch root and runs the program
# from there.  Usage: tools/test-deb-package.sh BUILD-DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tamrik_*.deb)
dpkg-deb --field "$deb" Package Section Depends Maintainer
case $(dpkg-deb --field "$deb" Maintainer) in
  *@example.*|"") echo "the package has no real maintainer"; exit 1 ;;
esac

command -v lintian >/dev/null || { echo "lintian is missing (tools/setup-debian.sh installs it)"; exit 1; }
# Every tag, informational ones too, is shown; an error or a warning, or
# lintian itself failing, fails the test.
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
if [ "$status" != 0 ] || grep -q '^[EW]: ' "$work/lintian.log"; then
  echo "lintian: errors or warnings (status $status)"
  exit 1
fi

mkdir "$work/root"
dpkg -x "$deb" "$work/root"
for f in usr/games/tamrik usr/share/applications/tamrik.desktop \
         usr/share/icons/hicolor/64x64/apps/tamrik.png usr/share/man/man6/tamrik.6.gz \
         usr/share/doc/tamrik/copyright usr/share/doc/tamrik/changelog.gz; do
  [ -s "$work/root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
[ ! -e "$work/root/usr/bin" ] || { echo "the program belongs in /usr/games only"; exit 1; }
# The copyright file names the licence of every part: the game and its font.
for licence in GPL-2.0-or-later LGPL-2.1-or-later; do
  grep -q "^License: $licence\$" "$work/root/usr/share/doc/tamrik/copyright" ||
    { echo "the copyright file does not name $licence"; exit 1; }
done
# The desktop entry starts the program the package holds, with its icon.
grep -qx 'Exec=tamrik' "$work/root/usr/share/applications/tamrik.desktop"
grep -qx 'Icon=tamrik' "$work/root/usr/share/applications/tamrik.desktop"
version=$("$work/root/usr/games/tamrik" --version)
echo "$version"
[ "$version" = "tamrik 0.1.0" ]
