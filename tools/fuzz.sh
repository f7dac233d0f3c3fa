#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60),
# starting from the seed files in fuzz/corpus/. New inputs go to BUILD/corpus/,
# a crasher to BUILD/crash-*: keep it in fuzz/regressions/ once mended.
#   tools/fuzz.sh [SECONDS] [BUILD]        (BUILD defaults to /tmp/fuzz)
set -e
cd "$(dirname "$0")/.."
source_dir=$(pwd)
seconds=${1:-60}
build=${2:-/tmp/fuzz}
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTAMRIK_FUZZ=ON -DTAMRIK_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tamrik_fuzz_world_text tamrik_fuzz_world_play tamrik_fuzz_save_file tamrik_fuzz_save_load tamrik_fuzz_script \
  tamrik_fuzz_settings
for pair in world_text:world world_play:world save_file:save save_load:save script:script settings:settings; do
  target=${pair%%:*}
  seeds=${pair##*:}
  mkdir -p "$build/corpus/$target" "fuzz/regressions/$seeds"
  echo "fuzzing $target for $seconds s"
  ( cd "$build" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "./tamrik_fuzz_$target" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "corpus/$target" "$source_dir/fuzz/corpus/$seeds" "$source_dir/fuzz/regressions/$seeds" )
done
