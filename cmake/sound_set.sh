#!/bin/sh
# Puts the synthesised sound set into OUT, made once per content: an entry of
# the build cache is keyed by a hash of the generator's sources, this script
# and KEY_TEXT (the compiler and libsndfile that make the bytes), never by a
# date. An entry is written under a temporary name and renamed when whole; its
# manifest of SHA-256 sums is checked at every use, so a damaged entry is made
# again. Set ORRERY_BUILD_CACHE=off (or leave no writable cache home) to
# always synthesise.
#
#   sound_set.sh SOUNDGEN OUT KEY_TEXT INPUT...
set -eu
soundgen=$1
out=$2
key_text=$3
shift 3

synthesise_into() {
  rm -rf "$1" && mkdir -p "$1" && "$soundgen" "$1"
}

cache_home=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}
cache=${ORRERY_BUILD_CACHE:-$cache_home/orrery-drift}/sound-set
if [ "${ORRERY_BUILD_CACHE:-}" = off ] || ! mkdir -p "$cache" 2>/dev/null; then
  mkdir -p "$out" && "$soundgen" "$out"
  exit 0
fi

key=$({ printf '%s\n' "$key_text"; cat "$@"; } | sha256sum | cut -c1-32)
entry=$cache/$key
whole() {
  [ -f "$entry/SHA256SUMS" ] && [ -s "$entry/SHA256SUMS" ] &&
    (cd "$entry/files" && sha256sum --quiet --strict -c ../SHA256SUMS) >/dev/null 2>&1
}
if whole; then
  echo "sound set: reused $key from $cache"
else
  [ -e "$entry" ] && echo "sound set: entry $key is not whole; making it again"
  work=$cache/.part-$key-$$
  trap 'rm -rf "$work"' EXIT
  synthesise_into "$work/files"
  (cd "$work/files" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | xargs -d '\n' sha256sum) >"$work/SHA256SUMS"
  rm -rf "$entry"
  # Another build may have made the same entry meanwhile: its bytes are ours.
  mv -T "$work" "$entry" 2>/dev/null || rm -rf "$work"
  trap - EXIT
  # Sets made from older sources: the three last used stay (another
  # checkout may be on them), the rest go.
  touch "$entry/used"
  ls -1dt "$cache"/*/used 2>/dev/null | tail -n +4 | while read -r used; do rm -rf "${used%/used}"; done
  whole || { echo "sound set: the entry $key did not verify" >&2; exit 1; }
  echo "sound set: made $key in $cache"
fi
touch "$entry/used"
mkdir -p "$out"
cp -R "$entry/files/." "$out/"
