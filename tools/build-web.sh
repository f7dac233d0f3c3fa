#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page: build-web/site/ (the static files of the site) and
# build-web/tamrik.html (one file that plays when opened from disk).
# Installs what it needs: Emscripten and the font's ROM from Debian, the
# browser tests' npm packages from their lockfile.
#   tools/build-web.sh            build
#   serve:  python3 -m http.server -d build-web/site -b 127.0.0.1 8000
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v cmake >/dev/null || need+=(cmake)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
[ -e /usr/share/vgabios/vgabios.bin ] || need+=(vgabios)
[ -e /usr/share/nodejs/terser ] || need+=(node-terser)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# Debian's emcc runs its tools with node and finds their modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$out"

# Two parts, each a configuration of its own: the game (built without
# exceptions) and the command line's tools; the tools' files join the game's
# in build-web/cmake, the folder the site is put together from.
for part in game tools; do
  dir=$out/cmake; [ "$part" = tools ] && dir=$out/cmake-tools
  emcmake cmake -S . -B "$dir" -DTAMRIK_WEB=ON -DTAMRIK_WEB_PART=$part -DTAMRIK_WERROR=ON \
    -DCMAKE_BUILD_TYPE=MinSizeRel >"$out/cmake-$part.log" || { cat "$out/cmake-$part.log"; exit 1; }
done
cmake --build "$out/cmake" -j"$jobs" --target tamrik tamrik_single tamrik_test
cmake --build "$out/cmake-tools" -j"$jobs" --target tamrik_tools tamrik_tools_single
cp "$out"/cmake-tools/tamrik_tools.js "$out"/cmake-tools/tamrik_tools.wasm "$out"/cmake-tools/tamrik_tools_single.js "$out/cmake/"
node --no-experimental-fetch tools/web/make-site.js "$out/cmake" web "$out/site" "$out/tamrik.html"

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
echo "build-web: $out/site and $out/tamrik.html"
