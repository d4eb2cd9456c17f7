# The kit's platform calls, its shared part, its real and headless backends,
# and the game, declared once for the native and the Windows builds. The
# including file names its platform folder under src/kit in KIT_PLATFORM
# (posix or windows) and, in KIT_REAL_LEFT_OUT, a pattern of real-backend
# files its platform cannot build (empty for none); it links the platform's
# own system libraries to kit_platform and declares kit_capture itself.
file(GLOB KIT_PLATFORM_SOURCES CONFIGURE_DEPENDS src/kit/${KIT_PLATFORM}/*.cpp)
# The safe writer and the quoting of paths for its messages stand on the
# platform's calls, and the picture writers use them too.
set(KIT_PLATFORM_SHARED src/kit/safe_file.cpp src/kit/printable.cpp)
add_library(kit_platform STATIC ${KIT_PLATFORM_SOURCES} ${KIT_PLATFORM_SHARED})
target_include_directories(kit_platform PUBLIC src)

file(GLOB KIT_COMMON_SOURCES CONFIGURE_DEPENDS src/kit/*.cpp)
list(FILTER KIT_COMMON_SOURCES EXCLUDE REGEX "src/kit/(safe_file|printable)\\.cpp$")
add_library(kit_common OBJECT ${KIT_COMMON_SOURCES})
target_include_directories(kit_common PUBLIC src)
target_link_libraries(kit_common PUBLIC PkgConfig::FREETYPE PkgConfig::SNDFILE)

file(GLOB KIT_REAL_SOURCES CONFIGURE_DEPENDS src/kit/real/*.cpp)
if(KIT_REAL_LEFT_OUT)
  list(FILTER KIT_REAL_SOURCES EXCLUDE REGEX "${KIT_REAL_LEFT_OUT}")
endif()
add_library(kit_real STATIC ${KIT_REAL_SOURCES} $<TARGET_OBJECTS:kit_common>)
target_include_directories(kit_real PUBLIC src)
target_link_libraries(kit_real PUBLIC kit_platform PkgConfig::GLFW PkgConfig::EPOXY PkgConfig::OPENAL
                                      PkgConfig::FREETYPE PkgConfig::SNDFILE)

file(GLOB KIT_HEADLESS_SOURCES CONFIGURE_DEPENDS src/kit/headless/*.cpp)
add_library(kit_headless STATIC ${KIT_HEADLESS_SOURCES} $<TARGET_OBJECTS:kit_common>)
target_include_directories(kit_headless PUBLIC src)
target_link_libraries(kit_headless PUBLIC kit_platform PkgConfig::FREETYPE PkgConfig::SNDFILE)

# The game: every folder below the programs, reaching the platform only
# through the kit.
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS src/options/*.cpp src/world/*.cpp src/game/*.cpp
     src/drawing/*.cpp src/summary/*.cpp src/shell/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC src)
target_compile_definitions(game PRIVATE ORRERY_VERSION="${PROJECT_VERSION}")
target_link_libraries(game PUBLIC nlohmann_json::nlohmann_json)
