#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU use of the game's window while its main menu waits for a key, beside
# Debian's dosbox running a small DOS program that waits for a key in the
# 320 x 200, 16-colour mode, one after the other on the same X display.
# Run under Xvfb:  xvfb-run -a tools/measure-window-vs-dosbox.sh [build-dir] [seconds]
set -e
build=${1:-build}
seconds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpu() {  # pid -> CPU ticks so far
  awk '{print $14 + $15}' "/proc/$1/stat"
}
share() {  # before after -> percent of one core
  awk -v a="$1" -v b="$2" -v t="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / t / s * 100 }'
}

"$build/tamrik" --save-dir "$work" --trace "$work/trace" & pid=$!
i=0
until grep -q '"menu"' "$work/trace" 2>/dev/null || [ $i -ge 60 ]; do sleep 0.5; i=$((i + 1)); done
sleep 2
a=$(cpu $pid); sleep "$seconds"; b=$(cpu $pid)
kill -TERM $pid; wait $pid || true
tamrik=$(share "$a" "$b")

# mode 0Dh, a blue background and a yellow line, then wait for a key (int 16h).
printf '\270\015\000\315\020\264\013\273\001\000\315\020\061\311\270\016\014\272\144\000\315\020\101\201\371\100\001\162\361\264\000\315\026\270\003\000\315\020\303' > "$work/WAIT.COM"
SDL_AUDIODRIVER=dummy dosbox -noconsole -c "mount c $work" -c "c:" -c "WAIT.COM" >/dev/null 2>&1 & pid=$!
sleep 5
a=$(cpu $pid); sleep "$seconds"; b=$(cpu $pid)
kill -TERM $pid; wait $pid || true
dosbox=$(share "$a" "$b")
echo "CPU of one core over ${seconds} s, waiting for a key: tamrik window ${tamrik} %, dosbox ${dosbox} %"
