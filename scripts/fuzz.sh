#!/bin/sh
# Fuzzing the readers of files the game is handed: the recording reader and
# the runner's pointer-file reader, each a libFuzzer target built with
# Debian's clang under AddressSanitizer and UndefinedBehaviorSanitizer, run
# for SECONDS (default 60) from a seed corpus (tests/data's recordings,
# tests/fuzz/seeds). Fails on any crash, leak, hang (10 s an input) or memory
# above 1 GB; the input that did it is left in build-fuzz/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
scripts/install-deps.sh clang-14 libclang-rt-14-dev
cxx=${FUZZ_CXX:-clang++-14}
mkdir -p "$out"

flags="-std=c++20 -g -O1 -Isrc -Wall -Wextra -Werror -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined"
# shellcheck disable=SC2086
"$cxx" $flags tests/fuzz/recording_reader_fuzz.cpp src/kit/recording_tape.cpp src/kit/printable.cpp \
  -o "$out/fuzz_recording"
# shellcheck disable=SC2086
"$cxx" $flags -DORRERY_VERSION='"fuzz"' tests/fuzz/pointer_path_fuzz.cpp src/sim/sim_options.cpp \
  src/options/game_options.cpp src/kit/printable.cpp -o "$out/fuzz_pointer_path"

mkdir -p "$out/seeds-recording"
cp tests/data/*.rec "$out/seeds-recording/"
for target in recording pointer_path; do
  seeds="$out/seeds-recording"
  [ "$target" = pointer_path ] && seeds=tests/fuzz/seeds/pointer_path
  corpus="$out/corpus-$target"
  mkdir -p "$corpus"
  echo "Fuzzing the $target reader for $seconds s"
  UBSAN_OPTIONS=print_stacktrace=1 "$out/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=1024 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$out/$target-" "$corpus" "$seeds" >"$out/$target.log" 2>&1 || {
    tail -n 40 "$out/$target.log"
    echo "fuzz: the $target reader failed; the input is in $out/" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$out/$target.log"
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
done
