#!/bin/sh
# Fuzzing the readers of files the game is handed: the recording reader, the
# runner's pointer-file reader and the settings reader with its rewrite, each
# a libFuzzer target built with
# Debian's clang under AddressSanitizer and UndefinedBehaviorSanitizer from
# the reader's own sources only, run side by side for SECONDS (default 60)
# from a seed corpus (tests/data's recordings, tests/fuzz/seeds). Fails on
# any crash, leak, hang (10 s an input) or memory above 1 GB; the input that
# did it is left in build-fuzz/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
scripts/install-deps.sh clang-14 libclang-rt-14-dev
cxx=${FUZZ_CXX:-clang++-14}
mkdir -p "$out"

. scripts/build-env.sh
flags="-std=c++20 -g -O1 -Isrc -Wall -Wextra -Werror -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined"
# Each source compiled on its own, so the compiler cache can keep it.
compile() { # source, object
  mkdir -p "$(dirname "$2")"
  # shellcheck disable=SC2086
  $ORRERY_CC_WRAPPER "$cxx" $flags -DORRERY_VERSION='"fuzz"' -c "$1" -o "$2"
}
link() { # program, then its sources
  program=$1
  shift
  objects=""
  for source in "$@"; do
    objects="$objects $out/obj/$program/${source%.cpp}.o"
    compile "$source" "$out/obj/$program/${source%.cpp}.o"
  done
  # shellcheck disable=SC2086
  "$cxx" $flags $objects -o "$out/$program"
}
link fuzz_recording tests/fuzz/recording_reader_fuzz.cpp src/kit/recording_tape.cpp src/kit/printable.cpp &
first=$!
link fuzz_pointer_path tests/fuzz/pointer_path_fuzz.cpp src/sim/sim_options.cpp \
  src/options/game_options.cpp src/kit/printable.cpp &
second=$!
link fuzz_settings tests/fuzz/settings_reader_fuzz.cpp src/shell/settings_text.cpp src/kit/printable.cpp
wait "$first"
wait "$second"

# Real recordings are long; the reader's faults show in a few frames, and
# short inputs run many times faster. Longer lines and frames than this are
# the table test's.
rm -rf "$out/seeds-recording"
mkdir -p "$out/seeds-recording"
cp tests/data/*.rec tests/fuzz/seeds/recording/* "$out/seeds-recording/"

# Runs one target in the background; its log is $out/TARGET.log.
fuzz() {
  mkdir -p "$out/corpus-$1"
  UBSAN_OPTIONS=print_stacktrace=1 "$out/fuzz_$1" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -rss_limit_mb=1024 -malloc_limit_mb=1024 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$out/$1-" "$out/corpus-$1" "$2" >"$out/$1.log" 2>&1
}

echo "Fuzzing the recording, pointer-file and settings readers for $seconds s"
fuzz recording "$out/seeds-recording" &
first=$!
fuzz settings tests/fuzz/seeds/settings &
second=$!
status=0
fuzz pointer_path tests/fuzz/seeds/pointer_path || status=$?
failed=""
[ "$status" -eq 0 ] || failed=pointer_path
wait "$first" || failed="recording $failed"
wait "$second" || failed="settings $failed"
for target in recording pointer_path settings; do
  echo "$target: $(grep -E "stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" \
    "$out/$target.log" | tr -s ' ' | tr '\n' ' ')corpus $(find "$out/corpus-$target" -type f | wc -l) inputs"
done
for target in $failed; do
  tail -n 40 "$out/$target.log"
  echo "fuzz: the $target reader failed; the input is in $out/" >&2
done
[ -z "$failed" ]
