#!/bin/sh
# The Windows build's libraries, cross-built from Debian's sources: GLFW,
# libepoxy, FreeType, zlib and libpng statically, libsndfile and OpenAL Soft
# (under the LGPL: a player may replace them) as DLLs, installed into DEPS
# with nlohmann/json's headers and every library's licence (DEPS/licences).
# The sources are fetched into SRC. scripts/windows.sh calls it for a build
# cache entry keyed by this file's text and the sources' archive sums.
#
#   scripts/windows-libs.sh DEPS SRC
set -eu
cd "$(dirname "$0")/.."
root=$PWD
deps=$1
src=$2
out=$(dirname "$src")
jobs=$(nproc)
. scripts/build-env.sh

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
fetch zlib bookworm zlib_1.2.13.dfsg.orig.tar.bz2
fetch libpng1.6 bookworm libpng1.6_1.6.39.orig.tar.gz
# OpenAL Soft 1.24 asks for CMake 3.26 for two things Debian 12's 3.25 lacks
# and this build does not need: a generator expression for its own build
# tree, and exporting its targets from the build tree.
sed -i -e 's/BUILD_LOCAL_INTERFACE/BUILD_INTERFACE/g' \
  -e '/^ *export(TARGETS/,/)/d' "$src/openal-soft/CMakeLists.txt"

# ---- libraries ----------------------------------------------------------------
toolchain=$root/cmake/mingw-w64.cmake
# Each library is built once into DEPS: a run stopped half-way goes on with
# the libraries it had not finished; their logs are in build-windows/lib-build.
once() { # name, then the command that builds and installs it
  name=$1
  shift
  [ -f "$deps/.built-$name" ] && return 0
  "$@" || { tail -n 30 "$out/lib-build/$name.log" >&2; exit 1; }
  mkdir -p "$deps" && touch "$deps/.built-$name"
}
cross() { # name, then its CMake options
  name=$1
  shift
  cmake -S "$src/$name" -B "$out/lib-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" \
    -DCMAKE_PREFIX_PATH="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >"$out/lib-build/$name.log" 2>&1 &&
    cmake --build "$out/lib-build/$name" --target install -j "$jobs" >>"$out/lib-build/$name.log" 2>&1
}
epoxy() {
  rm -rf "$out/lib-build/libepoxy"
  meson setup "$out/lib-build/libepoxy" "$src/libepoxy" --cross-file "$root/cmake/mingw-w64.meson" \
    --prefix "$deps" --libdir lib --buildtype release -Ddefault_library=static \
    -Degl=no -Dglx=no -Dx11=false -Dtests=false -Ddocs=false >"$out/lib-build/libepoxy.log" 2>&1 &&
    meson install -C "$out/lib-build/libepoxy" >>"$out/lib-build/libepoxy.log" 2>&1
}
# zlib's own build makes a DLL beside the static library and names the
# static one zlibstatic; libpng and the game want a plain libz.a, and
# libpng's pkg-config file asks for zlib's.
zlib() {
  cmake -S "$src/zlib" -B "$out/lib-build/zlib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$out/lib-build/zlib.log" 2>&1 &&
    cmake --build "$out/lib-build/zlib" --target zlibstatic -j "$jobs" >>"$out/lib-build/zlib.log" 2>&1 &&
    mkdir -p "$deps/include" "$deps/lib" &&
    cp "$src/zlib/zlib.h" "$out/lib-build/zlib/zconf.h" "$deps/include/" &&
    cp "$out/lib-build/zlib/libzlibstatic.a" "$deps/lib/libz.a" &&
    mkdir -p "$deps/lib/pkgconfig" &&
    printf 'Name: zlib\nDescription: zlib compression library\nVersion: 1.2.13\nLibs: -L%s -lz\nCflags: -I%s\n' \
      "$deps/lib" "$deps/include" >"$deps/lib/pkgconfig/zlib.pc"
}
mkdir -p "$out/lib-build"
once glfw3 cross glfw3 -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
# FreeType's own copy of zlib would clash with libpng's at the link: it
# takes the one zlib built here.
once zlib zlib
once freetype cross freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include"
# The two LGPL libraries are DLLs beside the program, so a player may put
# their own build in their place; the compiler's runtime is linked into each,
# so they need no DLL that Windows lacks.
once libsndfile cross libsndfile -DBUILD_SHARED_LIBS=ON -DENABLE_COMPATIBLE_LIBSNDFILE_NAME=ON \
  -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF \
  -DINSTALL_PKGCONFIG_MODULE=ON
once openal-soft cross openal-soft -DLIBTYPE=SHARED -DALSOFT_STATIC_LIBGCC=ON -DALSOFT_STATIC_STDCXX=ON \
  -DALSOFT_STATIC_WINPTHREAD=ON -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF \
  -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF \
  -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF
once libepoxy epoxy
once libpng1.6 cross libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$deps" -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include"

# nlohmann/json is headers alone: Debian's copy serves any target.
mkdir -p "$deps/include" "$deps/share/cmake"
cp -a /usr/include/nlohmann "$deps/include/"
cp -a /usr/share/cmake/nlohmann_json "$deps/share/cmake/"

# The zip names every library's licence.
mkdir -p "$deps/licences"
cp "$src/glfw3/LICENSE.md" "$deps/licences/glfw-LICENSE.md"
cp "$src/libepoxy/COPYING" "$deps/licences/libepoxy-COPYING.txt"
cp "$src/freetype/docs/FTL.TXT" "$deps/licences/freetype-FTL.txt"
cp "$src/libsndfile/COPYING" "$deps/licences/libsndfile-COPYING.txt"
cp "$src/openal-soft/COPYING" "$deps/licences/openal-soft-COPYING.txt"
cp "$src/zlib/LICENSE" "$deps/licences/zlib-LICENSE.txt"
cp "$src/libpng1.6/LICENSE" "$deps/licences/libpng-LICENSE.txt"
