#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Soak: a headless run through every screen: first the winning demo up to its
# closing screen and final score, then seeded random keys (menu, help, new
# game, play, the question, pause, save and load in all three slots, game over).
# The run must end at the tick limit with status 0, without a single sanitizer
# report, and with its memory at the end within 10 % of its memory after the
# first minute (after the first tenth, for a run shorter than ten minutes).
#   tools/soak.sh [TICKS] [SEED] [PROGRAM]
# TICKS defaults to 1000000, SEED to 1, PROGRAM to build-sanitize/tamrik when
# it exists (cmake --preset sanitize), else build/tamrik.
set -eu
cd "$(dirname "$0")/.."
ticks=${1:-1000000}
seed=${2:-1}
program=${3:-}
if [ -z "$program" ]; then
  if [ -x build-sanitize/tamrik ]; then program=build-sanitize/tamrik; else program=build/tamrik; fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Keys come every 1 to 40 ticks. "4" is left out: in the main menu it ends the
# program. Holds of the arrows and the two save keys together reach play and
# the save screen; digits pick slots and menu entries.
# The demo's last key, "4" to the menu, becomes "1": a new game after the final score.
grep -v '^#' demos/complete.txt | sed '$ s/ tap 4$/ tap 1/' > "$work/keys.txt"
start=$(tail -n 1 "$work/keys.txt" | cut -d' ' -f1)
awk -v seed="$seed" -v ticks="$ticks" -v start="$start" 'BEGIN {
  srand(seed)
  n = split("right left right left space up kp7 kp9 1 2 3 1 2 3 esc j n p space kl right", keys, " ")
  t = start + 10
  while (t < ticks) {
    k = keys[int(rand() * n) + 1]
    hold = 1 + int(rand() * 30)
    if (k == "kl") {
      printf "%d down k\n%d down l\n%d up k\n%d up l\n", t, t, t + 2, t + 2
    } else if (k == "right" || k == "left") {
      printf "%d down %s\n%d up %s\n", t, k, t + hold, k
    } else {
      printf "%d tap %s\n", t, k
    }
    t += 1 + int(rand() * 40)
    if (k == "right" || k == "left") t += hold
    else if (k == "kl") t += 3
  }
}' >> "$work/keys.txt"
echo "soak: $program, $ticks ticks, seed $seed, $(wc -l < "$work/keys.txt") key events"
# AddressSanitizer holds freed memory back (its quarantine, 256 MB) and gives
# it out again at random, so that the process's memory swings by a hundred MB;
# a small quarantine keeps the memory figure the program's own.
sanitized=no
if nm -C "$program" 2> /dev/null | grep -q __asan_init; then
  sanitized=yes
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8"
fi
status=0
/usr/bin/time -f "soak: %e s, peak memory %M KB" "$program" --headless --script "$work/keys.txt" \
  --max-ticks "$ticks" --save-dir "$work/saves" --trace "$work/trace.jsonl" 2> "$work/err" &
runner=$!
# Memory of the game process itself, every 0.2 s while it runs.
sleep 0.2
pid=$(pgrep -P "$runner" | head -n 1 || true)
: > "$work/rss"
while kill -0 "$runner" 2> /dev/null; do
  [ -n "$pid" ] && awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" >> "$work/rss" 2> /dev/null || true
  sleep 0.2
done
wait "$runner" || status=$?
[ -n "${SOAK_RSS:-}" ] && cp "$work/rss" "$SOAK_RSS"
grep -v "^tamrik: cannot load slot" "$work/err" | tail -n 20 || true
if [ "$status" != 0 ] || grep -q -e 'Sanitizer' -e 'runtime error' "$work/err"; then
  echo "soak: FAILED (status $status)" >&2
  exit 1
fi
samples=$(wc -l < "$work/rss")
if [ "$samples" -ge 10 ]; then
  # Samples come every 0.2 s: the 300th is the one after a minute.
  at=$((samples / 10))
  [ "$at" -gt 300 ] && at=300
  early=$(sed -n "${at}p" "$work/rss")
  late=$(tail -n 1 "$work/rss")
  echo "soak: memory $early KB after $((at / 5)).$((at % 5 * 2)) s, $late KB at the end (sanitizers: $sanitized)"
  if [ "$late" -gt $((early + early / 10)) ]; then
    echo "soak: FAILED: memory grew by more than 10 %" >&2
    exit 1
  fi
fi
for e in title menu help1 newGame roomStart closingRoom finalScore question pause saveScreen saved loadScreen loaded gameOver; do
  printf '%s %s\n' "$e" "$(grep -c "\"event\":\"$e\"" "$work/trace.jsonl" || true)"
done | tr '\n' ' '
echo
