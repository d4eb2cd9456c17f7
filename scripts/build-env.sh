# Sourced by the build scripts from the project's root: every compiler call
# of every build (native, fuzzing, browser, Windows and its libraries) goes
# through one compiler cache in the user's cache home, bounded in size and
# kept between runs. Warnings stay errors: ccache stores only compilations
# that succeeded, and replays their warnings. ORRERY_CCACHE=off leaves it out.
if [ "${ORRERY_CCACHE:-on}" != off ] && command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  # Paths under the checkout are hashed as relative ones, so a fresh clone
  # elsewhere finds what an earlier one compiled.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  # Debian's Emscripten runs its clang through this wrapper.
  export EM_COMPILER_WRAPPER=ccache
  ORRERY_CC_WRAPPER=ccache
else
  ORRERY_CC_WRAPPER=""
fi
