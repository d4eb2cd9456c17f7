#!/bin/sh
# The browser build: installs what it needs from Debian (Emscripten, and
# Chromium for the browser tests), builds into build-web/ and serves the page
# on 127.0.0.1, compressed, printing its address. With --build-only it only builds.
set -eu
cd "$(dirname "$0")/.."

build_only=0
case "${1:-}" in
  "") ;;
  --build-only) build_only=1 ;;
  *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac
port=${ORRERY_WEB_PORT:-8714}

scripts/install-deps.sh
missing=""
for p in emscripten chromium python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

. scripts/build-env.sh

# The font atlases are baked by this machine's FreeType, so the native
# fontbake comes first.
cmake -S . -B build-web/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DORRERY_TESTS=OFF -DORRERY_BENCH=OFF >/dev/null
cmake --build build-web/host --target fontbake

# Debian's Emscripten finds its JavaScript optimiser's parser only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFONTBAKE="$PWD/build-web/host/tools/fontbake" >/dev/null
cmake --build build-web

[ "$build_only" -eq 1 ] && exit 0
echo "Orrery Drift in the browser: http://127.0.0.1:$port/"
exec python3 scripts/web_server.py build-web/bin "$port"
