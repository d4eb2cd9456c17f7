# The Windows build: the game on the kit's real backend and the headless
# runner, cross-built by scripts/windows.sh against the libraries it builds
# into ORRERY_WINDOWS_DEPS: static ones, and the DLLs of libsndfile and
# OpenAL Soft, which are copied beside the programs. Videos (FFmpeg, and
# drawing without a window on EGL) are not part of it: the program refuses
# --video there.
set(PKG_CONFIG_ARGN --static)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(nlohmann_json 3 REQUIRED)

# The data folder the native build made: the sound set is synthesised once,
# there, and copied byte for byte.
set(ORRERY_NATIVE_DATA "" CACHE PATH "The native build's bin/data folder")
if(NOT IS_DIRECTORY "${ORRERY_NATIVE_DATA}/sounds")
  message(FATAL_ERROR "ORRERY_NATIVE_DATA must name the native build's bin/data, with its sounds")
endif()

# The real backend draws offscreen only for videos.
set(KIT_PLATFORM windows)
set(KIT_REAL_LEFT_OUT "src/kit/real/offscreen\\.cpp$")
include(cmake/kit_libraries.cmake)
target_link_libraries(kit_platform PUBLIC ole32 uuid shell32)

# Pictures only: the video writer needs FFmpeg.
add_library(kit_capture STATIC src/kit/capture/pictures_folder.cpp src/kit/capture/png_file.cpp)
target_include_directories(kit_capture PUBLIC src)
target_link_libraries(kit_capture PUBLIC kit_platform PkgConfig::PNG)

# Paths reach the C library in UTF-8: the manifest makes it the program's
# code page, so a folder named in any language opens.
set(MANIFEST_RC ${CMAKE_BINARY_DIR}/utf8-manifest.rc)
file(WRITE ${MANIFEST_RC} "1 24 \"${CMAKE_SOURCE_DIR}/cmake/utf8.manifest\"\n")
enable_language(RC)

add_custom_target(game_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORRERY_NATIVE_DATA} ${DATA_OUT}
  COMMENT "Copying the native build's data folder")

# The LGPL libraries stay DLLs a player may replace; both programs load them
# from their own folder.
set(LGPL_DLLS ${ORRERY_WINDOWS_DEPS}/bin/libsndfile-1.dll ${ORRERY_WINDOWS_DEPS}/bin/OpenAL32.dll)
add_custom_target(lgpl_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LGPL_DLLS} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMENT "Copying the libsndfile and OpenAL Soft DLLs beside the programs")

file(GLOB SIM_SOURCES CONFIGURE_DEPENDS src/sim/*.cpp)
add_executable(sim ${SIM_SOURCES} ${MANIFEST_RC})
target_link_libraries(sim PRIVATE game kit_headless nlohmann_json::nlohmann_json)
add_dependencies(sim game_data lgpl_dlls)

file(GLOB DESKTOP_SOURCES CONFIGURE_DEPENDS src/desktop/*.cpp src/desktop/windows/*.cpp)
list(FILTER DESKTOP_SOURCES EXCLUDE REGEX "src/desktop/video_export\\.cpp$")
add_executable(orrery-drift ${DESKTOP_SOURCES} ${MANIFEST_RC})
target_link_libraries(orrery-drift PRIVATE game kit_real kit_capture)
add_dependencies(orrery-drift game_data lgpl_dlls)
