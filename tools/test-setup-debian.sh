#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks tools/setup-debian.sh against a stand-in apt-get, the README's two
# set-up commands against it and .ci/run, and that the player's lean build
# configures without the test packages.  Usage: tools/test-setup-debian.sh SOURCE-DIR
set -eu
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A stand-in apt-get that logs its arguments; `update` finds the package lists
# locked as many times as $work/locks says, or fails outright with FAIL_UPDATE.
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$WORK/apt.log"
case " $* " in
  *" update "*)
    n=$(cat "$WORK/locks" 2>/dev/null || echo 0)
    if [ "$n" -gt 0 ]; then
      echo $((n - 1)) >"$WORK/locks"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
      exit 100
    fi
    if [ -n "${FAIL_UPDATE-}" ]; then echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease"; exit 100; fi ;;
esac
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\n:\n' >"$work/bin/sleep"
chmod +x "$work/bin/apt-get" "$work/bin/sudo" "$work/bin/sleep"
setup() {
  rm -f "$work/apt.log"
  WORK=$work PATH="$work/bin:$PATH" sh "$src/tools/setup-debian.sh" "$@" >"$work/out.log" 2>&1
}
installed() { grep -E '(^| )install ' "$work/apt.log" | tr ' ' '\n'; }

# The player's set-up installs what builds and runs the game and no test tool.
setup --play || fail "--play: $(cat "$work/out.log")"
for p in build-essential cmake gzip libsdl2-dev libpng-dev vgabios; do
  installed | grep -qx "$p" || fail "--play does not install $p"
done
for p in libgtest-dev libbenchmark-dev xvfb xdotool clang lintian; do
  ! installed | grep -qx "$p" || fail "--play installs the test tool $p"
done
# The full set-up adds the test tools.
setup || fail "full set-up: $(cat "$work/out.log")"
for p in cmake libsdl2-dev vgabios libgtest-dev xvfb xdotool clang lintian python3; do
  installed | grep -qx "$p" || fail "the full set-up does not install $p"
done
# Every apt-get waits for the dpkg lock.
! grep -v -- '-o DPkg::Lock::Timeout=[1-9]' "$work/apt.log" || fail "an apt-get call without DPkg::Lock::Timeout"
# Package lists locked by another apt: waited for, then the set-up goes on.
echo 3 >"$work/locks"
setup --play || fail "locked package lists: $(cat "$work/out.log")"
[ "$(grep -cE '(^| )update( |$)' "$work/apt.log")" = 4 ] || fail "locked package lists were not waited for"
grep -qE '(^| )install ' "$work/apt.log" || fail "no install after the lock was let go"
# Any other failure of the update stops the set-up at once, saying why.
FAIL_UPDATE=1
export FAIL_UPDATE
if setup --play; then fail "a failed update passed"; fi
unset FAIL_UPDATE
[ "$(grep -cE '(^| )update( |$)' "$work/apt.log")" = 1 ] || fail "a failed update was tried again"
grep -q "Failed to fetch" "$work/out.log" || fail "a failed update did not say why"
! grep -qE '(^| )install ' "$work/apt.log" || fail "installed after a failed update"
# An unknown argument: a usage line, exit 2, nothing installed.
status=0
setup --bogus || status=$?
[ "$status" = 2 ] || fail "--bogus: exit $status"
[ ! -e "$work/apt.log" ] || fail "--bogus ran apt-get"

# The README's two set-up commands: one installs, builds and starts the game
# without the test suite; one installs, builds and passes all tests, and is
# the command CI runs.
grep '^tools/setup-debian.sh' "$src/README.md" >"$work/commands"
[ "$(wc -l <"$work/commands")" = 2 ] || fail "the README has not exactly two set-up commands"
play=$(grep -- '--play' "$work/commands") || fail "no play command with --play in the README"
case $play in
  *"-DTAMRIK_BUILD_TESTS=OFF"*"&& build/tamrik") ;;
  *) fail "the play command does not build without tests and start the game: $play" ;;
esac
tests=$(grep -v -- '--play' "$work/commands")
case $tests in *"-DTAMRIK_BUILD_TESTS=ON"*ctest*) ;; *) fail "the test command does not build and run the tests: $tests" ;; esac
grep -qxF "$tests" "$src/.ci/run" || fail ".ci/run does not run the README's test command"

# The lean build configures with neither GoogleTest nor Google Benchmark and
# has no test target.
cmake -S "$src" -B "$work/lean" -DTAMRIK_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/lean.log" 2>&1 ||
  { cat "$work/lean.log"; fail "the lean build does not configure"; }
cmake --build "$work/lean" --target help >"$work/targets"
grep -q 'tamrik$' "$work/targets" || fail "the lean build has no program"
! grep -q 'tamrik_tests' "$work/targets" || fail "the lean build builds the test suite"
echo "set-up and README commands: ok"
