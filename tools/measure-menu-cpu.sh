#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU use of the game in its window while the main menu waits for a key.
# Run under Xvfb:  xvfb-run -a tools/measure-menu-cpu.sh [build-dir] [seconds]
set -e
build=${1:-build}
seconds=${2:-20}
trace=$(mktemp)
saves=$(mktemp -d)
# The trace followed live goes through a pipe (a trace file is put in place at the end).
mkfifo "$saves/trace.fifo"
cat "$saves/trace.fifo" > "$trace" &
"$build/tamrik" --save-dir "$saves" --trace "$saves/trace.fifo" & pid=$!
i=0
until grep -q '"menu"' "$trace" 2>/dev/null || [ $i -ge 60 ]; do sleep 0.5; i=$((i + 1)); done
sleep 2
before=$(awk '{print $14 + $15}' /proc/$pid/stat)
sleep "$seconds"
after=$(awk '{print $14 + $15}' /proc/$pid/stat)
kill -TERM $pid
wait $pid || true
rm -rf "$trace" "$saves"
awk -v a="$before" -v b="$after" -v t="$(getconf CLK_TCK)" -v s="$seconds" \
  'BEGIN { printf "CPU while the main menu waits: %.2f %% of one core over %d s\n", (b - a) / t / s * 100, s }'
