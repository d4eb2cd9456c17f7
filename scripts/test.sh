#!/bin/sh
# Sets up, builds and runs every test: a normal build, a minute of fuzzing
# the readers of outside files, a Release build with its headless tests, the
# browser build and its tests in headless Chromium, the Windows build and its
# tests under Wine, then every test again in an AddressSanitizer +
# UndefinedBehaviorSanitizer build, then the Debian package: built, checked,
# installed on this machine, played and purged. Starts its own Xvfb for the
# real-window tests; sound goes to OpenAL Soft's null or wave output.
set -eu
cd "$(dirname "$0")/.."
# Everything the whole run needs, the browser build's and the package's too,
# in one apt transaction: each transaction runs apt's update and the
# triggers (man-db, icon caches, ldconfig) again. The steps below still ask
# for what they need and find it there.
# npm only where no npm is found: a machine with Node.js from elsewhere has its
# own, and Debian's npm cannot be installed beside it.
NPM=""
command -v npm >/dev/null || NPM=npm
scripts/install-deps.sh emscripten chromium python3 $NPM dpkg-dev desktop-file-utils appstream lintian \
  clang-14 libclang-rt-14-dev mingw-w64 wine wine64 meson xz-utils bzip2 zip unzip

JOBS=$(nproc)

# A display of our own, unless one is given.
if [ -z "${DISPLAY:-}" ]; then
  for n in 99 98 97 96 95; do
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing the next test's game for a moment.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/tmp/xvfb-$n.log 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT INT TERM
    break
  done
  for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
export LIBGL_ALWAYS_SOFTWARE=1

# The same configuration as scripts/run.sh's, so the two share one build/.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)

# The readers of files the game is handed, fuzzed side by side for a minute.
scripts/fuzz.sh 60

# The Release build, as the benchmarks are built: the benchmarks and the
# headless tests, which run in it too, so the golden runs hold at every
# optimisation level. The real-window and end-to-end tests run in the other
# two builds; here they would only be compiled.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
cmake --build build-release -j "$JOBS" --target unit_tests benchmarks real_benchmarks video_benchmarks real_frame_shots
(cd build-release && ctest --output-on-failure -j "$JOBS" --timeout 600 -L unit)

# The browser build, and its tests in headless Chromium: they start the
# desktop game (under the display above) and the headless runner of the first
# build to compare with.
scripts/web.sh --build-only
command -v npm >/dev/null || scripts/install-deps.sh npm
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node --test)

# The Windows build, cross-built from Debian's sources of its libraries with
# the native build's data folder, and its tests under Wine in the display
# above.
scripts/windows.sh
tests/windows/wine_test.sh

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORRERY_SANITIZE=ON -DORRERY_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$JOBS"
# Every test again under the sanitizers, but for two kinds that run no code
# there the other tests do not, and take minutes each unoptimised (measured
# on a busy machine, against seconds in the normal build):
# - the whole-game check of the linear world step against the quadratic loop
#   it replaces (350 s): the loop is test code, the step runs in the golden
#   runs and in the same check on small worlds;
# - the measures of the generated sound set (380 s each): the files are the
#   same bytes in every build and are measured in the two builds above; the
#   generator ran under the sanitizers to make them, and the measuring code
#   runs there in its own tests on small fixtures.
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$JOBS" --timeout 900 \
    -E '^(WorldStep\.LinearStepPlaysTheSameGameAsTheQuadraticLoop|SoundSet\..*)$')
# The Debian package, installed with apt-get and removed again.
scripts/package.sh
tests/package/install_and_remove.sh build-package/package/orrery-drift_*.deb
echo "All tests passed."
