#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what Tamrik needs on Debian 12:
#   tools/setup-debian.sh          to build, run and test it (test, sanitizer, fuzzing and packaging tools too)
#   tools/setup-debian.sh --play   only what builds and runs the game
set -e
case ${1-} in
  "") play=false ;;
  --play) play=true ;;
  *) echo "usage: tools/setup-debian.sh [--play]" >&2; exit 2 ;;
esac
if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
# Another apt (unattended upgrades on a desktop) may hold the dpkg lock: wait
# for it, up to ten minutes, instead of failing at once.
APT="apt-get -o DPkg::Lock::Timeout=600"
# The package lists have a lock of their own that the timeout does not cover:
# while another apt holds it, try again every five seconds, for as long.
tries=0
until out=$($SUDO $APT update -q 2>&1); do
  case $out in
    *"Could not get lock"*) ;;
    *) printf '%s\n' "$out" >&2; exit 1 ;;
  esac
  tries=$((tries + 1))
  [ "$tries" -lt 120 ] || { printf '%s\n' "$out" >&2; exit 1; }
  [ "$tries" -gt 1 ] || echo "setup-debian: waiting for another apt to let go of the package lists" >&2
  sleep 5
done
printf '%s\n' "$out"
packages="build-essential cmake pkg-config gzip libsdl2-dev libpng-dev vgabios"
$play || packages="$packages libgtest-dev libbenchmark-dev \
  xvfb xauth time procps xdotool openbox x11-apps x11-utils gettext python3 \
  clang libclang-rt-14-dev lintian"
# shellcheck disable=SC2086
$SUDO $APT install -y -q --no-install-recommends $packages
