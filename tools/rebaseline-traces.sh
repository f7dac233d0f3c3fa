#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the stored traces anew: runs every case of tests/traces/cases.txt with
# the given program and writes its trace to tests/traces/expected/NAME.trace.
# Only for a change of play that is meant: see tests/traces/README.md.
#   tools/rebaseline-traces.sh [PROGRAM] [NAME...]   (PROGRAM: build/tamrik)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$top/build/tamrik}
[ $# -gt 0 ] && shift
case $program in /*) ;; *) program=$(pwd)/$program ;; esac
[ -x "$program" ] || { echo "rebaseline-traces: no program at $program: build it first" >&2; exit 2; }
cd "$top"
mkdir -p tests/traces/expected
written=0
while read -r name script options; do
  case $name in ''|'#'*) continue ;; esac
  if [ $# -gt 0 ]; then
    wanted=false
    for w in "$@"; do [ "$w" = "$name" ] && wanted=true; done
    $wanted || continue
  fi
  # shellcheck disable=SC2086
  "$program" --headless --script "$script" --trace "tests/traces/expected/$name.trace" $options
  written=$((written + 1))
done < tests/traces/cases.txt
echo "rebaseline-traces: $written traces written; look at 'git diff --stat tests/traces/expected' before committing"
