#!/bin/sh
# The Windows build, cross-built on Debian: installs what it needs (mingw-w64,
# Wine, meson, zip, the libraries' Debian sources), has its libraries built
# from Debian's sources by scripts/windows-libs.sh, builds the game and the
# runner into build-windows/bin beside the LGPL libraries' DLLs (the data
# folder copied from the native build in build/, which makes the sound set),
# and packs build-windows/orrery-drift-VERSION-windows-x86_64.zip.
# Prints the seconds each step took. The libraries are built once per
# content: a build cache entry ($XDG_CACHE_HOME/orrery-drift/windows-libs/KEY,
# or ~/.cache/...) keyed by windows-libs.sh, the cross-compiling files, the
# compilers' and build tools' versions and the archive's sums of the
# sources; ORRERY_BUILD_CACHE names another cache folder.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
src=$out/src
jobs=$(nproc)

started=$(date +%s)
step_start=$started
step() {
  now=$(date +%s)
  echo "windows.sh: $1 took $((now - step_start)) s"
  step_start=$now
}

# ---- install ----------------------------------------------------------------
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
scripts/install-deps.sh mingw-w64 wine wine64 meson dpkg-dev xz-utils bzip2 zip unzip
. scripts/build-env.sh
# The libraries' sources come from the same archive as the binaries. OpenAL
# Soft's bookworm source is no longer served there, so its source is the next
# release's; deb-src entries alone never change what gets installed.
list=/etc/apt/sources.list.d/orrery-drift-src.sources
if [ ! -f "$list" ]; then
  uri=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  $SUDO sh -c "cat > $list" <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
fi
step install


# ---- libraries --------------------------------------------------------------
# The key: everything that makes the libraries' bytes. The sources' sums are
# the archive's signed index's, the same the fetch checks the tarballs by.
archive_sum() { # package tarball
  apt-cache showsrc "$1" | awk -v f="$2" '
    /^Checksums-Sha256:/ { in_sums = 1; next }
    /^[^ ]/ { in_sums = 0 }
    in_sums && $3 == f { print $1; exit }'
}
key=$({
  cat scripts/windows-libs.sh cmake/mingw-w64.cmake cmake/mingw-w64.meson
  x86_64-w64-mingw32-gcc-posix --version | head -n 1
  x86_64-w64-mingw32-g++-posix --version | head -n 1
  cmake --version | head -n 1
  meson --version
  sed -n 's/^fetch \([^ ]*\) [^ ]* \([^ ]*\)$/\1 \2/p' scripts/windows-libs.sh | while read -r package tarball; do
    sum=$(archive_sum "$package" "$tarball")
    [ -n "$sum" ] || { echo "windows.sh: the archive's index has no $tarball" >&2; exit 1; }
    echo "$tarball $sum"
  done
} | sha256sum | cut -c1-32)
cache_home=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}
cache=${ORRERY_BUILD_CACHE:-$cache_home/orrery-drift}/windows-libs
deps=$cache/$key
# An entry is whole once its manifest, written last, matches every file: the
# libraries' pkg-config and CMake files name the folder they were installed
# into, so an entry is built where it stays. A damaged one is made again.
whole() {
  [ -s "$deps/SHA256SUMS" ] && (cd "$deps" && sha256sum --quiet --strict -c SHA256SUMS) >/dev/null 2>&1
}
if whole; then
  echo "windows.sh: libraries reused from $deps"
else
  if [ -f "$deps/SHA256SUMS" ]; then
    echo "windows.sh: $deps does not match its manifest; building it again"
    rm -rf "$deps"
  fi
  mkdir -p "$deps"
  scripts/windows-libs.sh "$deps" "$src"
  (cd "$deps" && find . -type f ! -name 'SHA256SUMS*' ! -name .used | LC_ALL=C sort | xargs -d '\n' sha256sum) >"$deps/SHA256SUMS.part"
  mv "$deps/SHA256SUMS.part" "$deps/SHA256SUMS"
  whole || { echo "windows.sh: $deps did not verify" >&2; exit 1; }
  # Entries of older keys: the two last used stay, the rest go.
  touch "$deps/.used"
  ls -1dt "$cache"/*/.used 2>/dev/null | tail -n +3 | while read -r used; do rm -rf "${used%/.used}"; done
fi
touch "$deps/.used"
step libraries

# ---- the game -----------------------------------------------------------------
# The data folder comes from the native build, which synthesises the sound
# set; the Windows program gets the same bytes.
if [ ! -f build/build.ninja ]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRERY_TESTS=ON -DORRERY_BENCH=ON >/dev/null
fi
cmake --build build --target game_data -j "$jobs" >/dev/null
step data
toolchain=$root/cmake/mingw-w64.cmake
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH=""
# CMake keeps what pkg-config said: libraries from another entry are asked again.
if [ -f "$out/CMakeCache.txt" ] && ! awk -F= -v d="$deps" '$1 ~ /^ORRERY_WINDOWS_DEPS:/ && $2 == d { found = 1 }
    END { exit !found }' "$out/CMakeCache.txt"; then
  rm -f "$out/CMakeCache.txt"
fi
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DORRERY_WINDOWS_DEPS="$deps" -DORRERY_NATIVE_DATA="$root/build/bin/data" \
  -Dnlohmann_json_DIR="$deps/share/cmake/nlohmann_json" >/dev/null
cmake --build "$out" --target orrery-drift sim -j "$jobs"
step game

# ---- the zip --------------------------------------------------------------------
version=$(sed -n 's/^project(OrreryDrift VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=orrery-drift-$version-windows-x86_64
stage=$out/zip/$name
rm -rf "$out/zip" "$out/$name.zip"
mkdir -p "$stage/licences"
cp "$out/bin/orrery-drift.exe" "$out/bin/libsndfile-1.dll" "$out/bin/OpenAL32.dll" "$stage/"
x86_64-w64-mingw32-strip "$stage/orrery-drift.exe" "$stage/libsndfile-1.dll" "$stage/OpenAL32.dll"
cp -a "$out/bin/data" "$stage/data"
rm -f "$stage/data/sounds/.generated"
cp data/spartan-LICENSE.txt data/DejaVuSansMono-LICENSE.txt "$stage/licences/"
cp "$deps/licences/"* "$stage/licences/"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-copyright.txt"
sed "s/@VERSION@/$version/" cmake/windows-readme.txt >"$stage/README.txt"
(cd "$out/zip" && zip -qr -X "$out/$name.zip" "$name")
step zip
echo "windows.sh: $out/$name.zip, $(du -k "$out/$name.zip" | cut -f1) KB, made in $(($(date +%s) - started)) s"
