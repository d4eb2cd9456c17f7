#!/bin/sh
# The video export's speed: a one-minute recording (3600 frames at 1024 by
# 768, made by the headless runner with a wandering pointer) exported in
# draft and good quality. Prints the program's own account of each export:
# wall and CPU time, and where the time went (drawing to the last pixel,
# read-back, colour conversion, video encoding, sound).
# Usage: bench/video_export.sh [BUILD_FOLDER]   (default: build-release, else build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-release}
[ -x "$build/bin/orrery-drift" ] || build=build
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
"$build/bin/sim" --seed 7 --frames 3600 --wander 3 --record "$tmp/minute.rec" >/dev/null
for quality in draft good; do
  printf '%s: ' "$quality"
  "$build/bin/orrery-drift" --replay "$tmp/minute.rec" --video "$tmp/$quality.mp4" --quality "$quality" \
    2>&1 >/dev/null | grep -v -e ': video: ' -e '^\[' | sed 's/^orrery-drift: //'
done
