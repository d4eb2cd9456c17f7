# The Windows build: the game on the kit's real backend, cross-built by
# scripts/windows.sh against the static libraries it builds into
# ORRERY_WINDOWS_DEPS. Pictures and videos (libpng, FFmpeg) are not part of
# it yet, so neither is the desktop program that makes them.
set(PKG_CONFIG_ARGN --static)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(nlohmann_json 3 REQUIRED)

file(GLOB KIT_SOURCES CONFIGURE_DEPENDS src/kit/*.cpp src/kit/windows/*.cpp src/kit/real/*.cpp)
# Drawing without a window is for videos, on Mesa's surfaceless EGL.
list(FILTER KIT_SOURCES EXCLUDE REGEX "src/kit/real/offscreen\\.cpp$")
add_library(kit_real STATIC ${KIT_SOURCES})
target_include_directories(kit_real PUBLIC src)
# OpenAL Soft's headers declare its calls as DLL imports unless told otherwise.
target_compile_definitions(kit_real PUBLIC AL_LIBTYPE_STATIC)
target_link_libraries(kit_real PUBLIC PkgConfig::GLFW PkgConfig::EPOXY PkgConfig::OPENAL PkgConfig::FREETYPE
                                      PkgConfig::SNDFILE ole32 uuid shell32)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS src/options/*.cpp src/world/*.cpp src/game/*.cpp
     src/drawing/*.cpp src/summary/*.cpp src/shell/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC src)
target_compile_definitions(game PRIVATE ORRERY_VERSION="${PROJECT_VERSION}")
target_link_libraries(game PUBLIC nlohmann_json::nlohmann_json)
