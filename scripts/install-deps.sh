#!/bin/sh
# Installs the Debian 12 packages the game, its tests and benchmarks need,
# and any more named as arguments, skipping what is already present. Uses sudo
# when not root.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config
  libglfw3-dev libepoxy-dev libgl-dev libgl1-mesa-dri libegl1 libegl-mesa0 libfreetype-dev
  libopenal-dev libopenal1 libsndfile1-dev nlohmann-json3-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin
  xvfb xauth x11-utils xdotool imagemagick sox ffmpeg openbox ccache
  $*"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
