#!/bin/sh
# Sets up, builds and starts the game. The build/ folder is configured exactly
# as scripts/test.sh configures it, so running one after the other rebuilds
# nothing the other has built already.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/build-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
cmake --build build --target orrery-drift
exec build/bin/orrery-drift
