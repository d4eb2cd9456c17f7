#!/bin/sh
# Builds the Debian package of the game in build-package/package/ and checks
# it: the menu entry with desktop-file-validate, the AppStream metadata with
# appstreamcli, the package with lintian (any error fails; warnings are shown).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev desktop-file-utils appstream lintian
. scripts/build-env.sh

# Debian's hardening flags, as for any program the distribution builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DORRERY_TESTS=OFF -DORRERY_BENCH=OFF \
  -DORRERY_INSTALL_BINDIR=games -DORRERY_SYSTEM_DEJAVU=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package -j "$(nproc)"
rm -rf build-package/package
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/package/*.deb)

desktop-file-validate packaging/*.desktop
appstreamcli validate --no-net packaging/*.metainfo.xml >/dev/null
lintian --fail-on error "$deb"
echo "$deb: $(du -k "$deb" | cut -f1) KiB"
