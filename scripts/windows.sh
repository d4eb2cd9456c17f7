#!/bin/sh
# The Windows build, cross-built on Debian: installs what it needs (mingw-w64,
# Wine, meson, the libraries' Debian sources), builds GLFW, libepoxy,
# FreeType, libsndfile and OpenAL Soft statically into build-windows/deps,
# then the kit's real backend and the game's rules into build-windows/.
# Prints the seconds each step took.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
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
scripts/install-deps.sh mingw-w64 wine wine64 meson dpkg-dev xz-utils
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

# ---- sources ----------------------------------------------------------------
# apt-get source checks every file it fetches against the archive's signed
# Sources index; some Debian patch files are not served any more, so only the
# upstream tarball is needed, and its hash is checked here once more against
# that same index.
mkdir -p "$src"
fetch() { # package release tarball
  if [ ! -f "$src/$3" ]; then
    (cd "$src" && apt-get source --download-only "$1/$2" >"$src/$1.log" 2>&1) || true
  fi
  want=$(apt-cache showsrc "$1" | awk -v f="$3" '
    /^Checksums-Sha256:/ { in_sums = 1; next }
    /^[^ ]/ { in_sums = 0 }
    in_sums && $3 == f { print $1; exit }')
  have=$(sha256sum "$src/$3" 2>/dev/null | cut -d' ' -f1)
  if [ -z "$want" ] || [ "$want" != "$have" ]; then
    echo "windows.sh: $3 is missing or does not match the archive's index" >&2
    exit 1
  fi
  rm -rf "${src:?}/$1" && mkdir -p "$src/$1"
  tar -xf "$src/$3" -C "$src/$1" --strip-components=1
}
fetch glfw3 bookworm glfw3_3.3.8.orig.tar.gz
fetch libepoxy bookworm libepoxy_1.5.10.orig.tar.gz
fetch freetype bookworm freetype_2.12.1+dfsg.orig.tar.xz
fetch libsndfile bookworm libsndfile_1.2.0.orig.tar.gz
fetch openal-soft trixie openal-soft_1.24.2.orig.tar.gz
# OpenAL Soft 1.24 asks for CMake 3.26 for two things Debian 12's 3.25 lacks
# and this build does not need: a generator expression for its own build
# tree, and exporting its targets from the build tree.
sed -i -e 's/BUILD_LOCAL_INTERFACE/BUILD_INTERFACE/g' \
  -e '/^ *export(TARGETS/,/)/d' "$src/openal-soft/CMakeLists.txt"
step sources

# ---- libraries ----------------------------------------------------------------
toolchain=$root/cmake/mingw-w64.cmake
cross() { # name, then its CMake options
  name=$1
  shift
  cmake -S "$src/$name" -B "$out/lib-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" \
    -DCMAKE_PREFIX_PATH="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >"$out/lib-build/$name.log" 2>&1 ||
    { tail -n 30 "$out/lib-build/$name.log" >&2; exit 1; }
  cmake --build "$out/lib-build/$name" --target install -j "$jobs" >>"$out/lib-build/$name.log" 2>&1 ||
    { tail -n 30 "$out/lib-build/$name.log" >&2; exit 1; }
}
mkdir -p "$out/lib-build"
cross glfw3 -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
cross freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cross libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF \
  -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON
cross openal-soft -DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
  -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
  -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF
rm -rf "$out/lib-build/libepoxy"
meson setup "$out/lib-build/libepoxy" "$src/libepoxy" --cross-file "$root/cmake/mingw-w64.meson" \
  --prefix "$deps" --libdir lib --buildtype release -Ddefault_library=static \
  -Degl=no -Dglx=no -Dx11=false -Dtests=false -Ddocs=false >"$out/lib-build/libepoxy.log" 2>&1 ||
  { tail -n 30 "$out/lib-build/libepoxy.log" >&2; exit 1; }
meson install -C "$out/lib-build/libepoxy" >>"$out/lib-build/libepoxy.log" 2>&1 ||
  { tail -n 30 "$out/lib-build/libepoxy.log" >&2; exit 1; }

# nlohmann/json is headers alone: Debian's copy serves any target.
mkdir -p "$deps/include" "$deps/share/cmake"
cp -a /usr/include/nlohmann "$deps/include/"
cp -a /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
step libraries

# ---- the game -----------------------------------------------------------------
# The kit's real backend and the game's rules; the desktop program waits for
# libpng and FFmpeg, which its screenshots and videos need.
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH=""
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DORRERY_WINDOWS_DEPS="$deps" -Dnlohmann_json_DIR="$deps/share/cmake/nlohmann_json" >/dev/null
cmake --build "$out" --target kit_real game -j "$jobs"
step game
echo "windows.sh: the kit and the game built for Windows in $(($(date +%s) - started)) s"
