#!/bin/sh
# Sets up, builds and runs every test: a normal build, a minute of fuzzing
# the readers of outside files, a Release build with its headless tests, the
# browser build and its tests in headless Chromium, the Windows build and its
# tests under Wine, then every test again in an AddressSanitizer +
# UndefinedBehaviorSanitizer build, then the Debian package: built, checked,
# installed on this machine, played and purged. Starts its own Xvfb for the
# real-window tests; sound goes to OpenAL Soft's null or wave output.
#
#   scripts/test.sh           everything, as CI runs it
#   scripts/test.sh --quick   the normal build and its tests only
#
# Compilations go through ccache and the sound set and the Windows libraries
# are kept in the build cache by the hash of what makes them (scripts/
# build-env.sh, cmake/sound_set.sh, scripts/windows.sh), so a second run on the
# same machine mostly runs tests. It ends with the wall time of each step and
# the compiler cache's hit rate.
set -eu
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

. scripts/build-env.sh
JOBS=$(nproc)

# ---- step times -------------------------------------------------------------
times_file=$(mktemp)
run_started=$(date +%s)
current_step=""
ccache_counts() { # hits misses
  [ -n "$ORRERY_CC_WRAPPER" ] || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { printf "%d %d\n", hits, misses }'
}
ccache_at_start=$(ccache_counts)
# A step's line: its name, seconds, and the compiler cache's hits and misses
# while it ran.
step_line() { # name
  set -- "$1" $step_ccache $(ccache_counts)
  printf '%s\t%s\t%s\t%s\n' "$1" "$(($(date +%s) - step_started))" $(($4 - $2)) $(($5 - $3)) >>"$times_file"
}
step() { # name, then the command
  current_step=$1
  shift
  step_started=$(date +%s)
  step_ccache=$(ccache_counts)
  "$@"
  step_line "$current_step"
  current_step=""
}
report() {
  status=$?
  [ -n "$current_step" ] && step_line "$current_step (failed)"
  echo
  echo "Step times (wall clock), with the compiler cache's hits and misses in each:"
  awk -F '\t' '{ printf "  %-30s %5d s", $1, $2
                  if ($3 + $4 > 0) printf "   ccache %5d hits %5d misses", $3, $4
                  printf "\n" }' "$times_file"
  total=$(($(date +%s) - run_started))
  printf '  %-30s %5d s (%d min %d s)\n' "whole run" "$total" $((total / 60)) $((total % 60))
  set -- $ccache_at_start $(ccache_counts)
  hits=$(($3 - $1))
  misses=$(($4 - $2))
  if [ $((hits + misses)) -gt 0 ]; then
    echo "  ccache: $hits hits, $misses misses, $((100 * hits / (hits + misses))) % hit rate ($CCACHE_DIR)"
  fi
  rm -f "$times_file"
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  exit "$status"
}
trap report EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- set-up -----------------------------------------------------------------
# Everything the whole run needs, the browser build's and the package's too,
# in one apt transaction: each transaction runs apt's update and the
# triggers (man-db, icon caches, ldconfig) again. The steps below still ask
# for what they need and find it there.
# npm only where no npm is found: a machine with Node.js from elsewhere has its
# own, and Debian's npm cannot be installed beside it.
install() {
  NPM=""
  command -v npm >/dev/null || NPM=npm
  if [ "$quick" -eq 1 ]; then
    scripts/install-deps.sh
  else
    scripts/install-deps.sh emscripten chromium python3 $NPM dpkg-dev desktop-file-utils appstream lintian \
      clang-14 libclang-rt-14-dev mingw-w64 wine wine64 meson xz-utils bzip2 zip unzip
  fi
  # The cache found ccache only now on a machine that had none.
  . scripts/build-env.sh
  ccache_at_start=$(ccache_counts)
  step_ccache=$ccache_at_start
}
step install install

# A display of our own, unless one is given.
if [ -z "${DISPLAY:-}" ]; then
  for n in 99 98 97 96 95; do
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing the next test's game for a moment.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/tmp/xvfb-$n.log 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    break
  done
  for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
export LIBGL_ALWAYS_SOFTWARE=1

# ---- the steps --------------------------------------------------------------
# The same configuration as scripts/run.sh's, so the two share one build/.
build_normal() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
  cmake --build build -j "$JOBS"
}
test_normal() {
  (cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

# The Release build, as the benchmarks are built: the benchmarks and the
# headless tests, which run in it too, so the golden runs hold at every
# optimisation level. The real-window and end-to-end tests run in the other
# two builds; here they would only be compiled.
build_release() {
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
  cmake --build build-release -j "$JOBS" --target unit_tests benchmarks real_benchmarks video_benchmarks real_frame_shots
}
test_release() {
  (cd build-release && ctest --output-on-failure -j "$JOBS" --timeout 600 -L unit)
}

# The browser build, and its tests in headless Chromium: they start the
# desktop game (under the display above) and the headless runner of the first
# build to compare with.
test_web() {
  command -v npm >/dev/null || scripts/install-deps.sh npm
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node --test)
}

# Every test again under the sanitizers, but for two kinds that run no code
# there the other tests do not, and take minutes each unoptimised (measured
# on a busy machine, against seconds in the normal build):
# - the whole-game check of the linear world step against the quadratic loop
#   it replaces (350 s): the loop is test code, the step runs in the golden
#   runs and in the same check on small worlds;
# - the measures of the generated sound set (380 s each): the files are the
#   same bytes in every build and are measured in the two builds above.
build_sanitize() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORRERY_SANITIZE=ON -DORRERY_BENCH=OFF >/dev/null
  cmake --build build-sanitize -j "$JOBS"
}
test_sanitize() {
  (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$JOBS" --timeout 900 \
      -E '^(WorldStep\.LinearStepPlaysTheSameGameAsTheQuadraticLoop|SoundSet\..*)$')
}

step "build: normal" build_normal
step "tests: normal" test_normal
if [ "$quick" -eq 1 ]; then
  echo "Quick tests passed (scripts/test.sh runs everything)."
  exit 0
fi
# The readers of files the game is handed, fuzzed side by side for a minute.
step "fuzzing" scripts/fuzz.sh 60
step "build: Release" build_release
step "tests: Release" test_release
step "build: browser" scripts/web.sh --build-only
step "tests: browser" test_web
# The Windows build, cross-built from Debian's sources of its libraries with
# the native build's data folder, and its tests under Wine in the display
# above.
step "build: Windows" scripts/windows.sh
step "tests: Windows (Wine)" tests/windows/wine_test.sh
step "build: sanitizers" build_sanitize
step "tests: sanitizers" test_sanitize
# The Debian package, installed with apt-get and removed again.
step "build: package" scripts/package.sh
step "tests: package" tests/package/install_and_remove.sh build-package/package/orrery-drift_*.deb
echo "All tests passed."
