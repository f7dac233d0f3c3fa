#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's tests in a real browser: builds the page (tools/build-web.sh),
# installs Debian's chromium when it is missing, and runs tests/web/ with node's
# test runner. The native program (build/tamrik, or $TAMRIK_EXE) gives the
# pictures, saves and traces the page must equal.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null && [ -z "${CHROMIUM:-}" ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends chromium
fi
if [ -z "${TAMRIK_EXE:-}" ] && [ ! -x build/tamrik ]; then
  echo "test-web: no native program: build it first (cmake --build build) or set TAMRIK_EXE" >&2
  exit 2
fi
tools/build-web.sh
cd tests/web
node --test
