#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what Tamrik needs to build, run and test on Debian 12.
set -e
if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake pkg-config gzip \
  libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev vgabios \
  xvfb xauth time procps xdotool openbox x11-apps gettext \
  clang libclang-rt-14-dev
