# The browser build, configured with emcmake: the same game on the kit's web
# backend (Emscripten's GLFW and WebGL 1, Emscripten's OpenAL), with font
# atlases baked by a native fontbake and the sound set synthesised in the
# page by the same generator that writes the desktop's files.
set(FONTBAKE "" CACHE FILEPATH "the native fontbake program (scripts/web.sh builds it)")
if(NOT EXISTS "${FONTBAKE}")
  message(FATAL_ERROR "FONTBAKE must name a native build's tools/fontbake; scripts/web.sh sets it up")
endif()

# The one header-only library the summary needs, without the rest of /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/include/nlohmann SYMBOLIC)

# ---- the kit: shared parts, the GL, GLFW and OpenAL parts of the real
# backend, and the browser's own window, fonts and sound files ----
file(GLOB WEB_KIT_SOURCES CONFIGURE_DEPENDS src/kit/*.cpp src/kit/posix/*.cpp src/kit/web/*.cpp)
list(FILTER WEB_KIT_SOURCES EXCLUDE REGEX "src/kit/(font_atlas|sound_decode)\\.cpp$")
list(APPEND WEB_KIT_SOURCES src/kit/real/renderer.cpp src/kit/real/shapes.cpp src/kit/real/text.cpp
     src/kit/real/log.cpp src/kit/real/openal_device.cpp src/kit/real/glfw_input.cpp
     src/kit/real/frame_pixels.cpp
     tools/soundgen/in_page.cpp)
add_library(kit_web STATIC ${WEB_KIT_SOURCES})
target_include_directories(kit_web PUBLIC src PRIVATE tools/soundgen)
# The generator's own arithmetic gives the same samples on every compiler
# when no operations are fused.
set_source_files_properties(tools/soundgen/in_page.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

# ---- the game, and the summary the page reports ----
file(GLOB WEB_GAME_SOURCES CONFIGURE_DEPENDS src/options/*.cpp src/world/*.cpp src/game/*.cpp
     src/drawing/*.cpp src/summary/*.cpp src/shell/*.cpp)
add_library(game STATIC ${WEB_GAME_SOURCES})
target_include_directories(game PUBLIC src ${CMAKE_BINARY_DIR}/include)
target_compile_definitions(game PRIVATE ORRERY_VERSION="${PROJECT_VERSION}")

# ---- data: baked font atlases ----
# The page's data holds only what the first frame of a page of the usual size
# draws with: the bitmap text, the message feed's and the notes' sizes, the
# quotes' size in a 768-pixel-high window, and the smallest size, which
# stands in for any smaller size until it arrives. Every visit loads these.
set(WEB_DATA ${CMAKE_BINARY_DIR}/data)
add_custom_command(
  OUTPUT ${WEB_DATA}/.baked
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DATA}
  COMMAND ${FONTBAKE} ${WEB_DATA} ${CMAKE_SOURCE_DIR}/data/spartan.ttf 8,18,30,42
          ${CMAKE_SOURCE_DIR}/data/DejaVuSansMono.ttf 13
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_DATA}/.baked
  DEPENDS ${FONTBAKE} ${CMAKE_SOURCE_DIR}/data/spartan.ttf ${CMAKE_SOURCE_DIR}/data/DejaVuSansMono.ttf
  COMMENT "Baking the font atlases")
# Every other size, for windows of other heights and for screens of more
# pixels than CSS pixels (up to twice), fetched by the page when first used.
set(WEB_ATLASES ${CMAKE_BINARY_DIR}/bin/atlases)
add_custom_command(
  OUTPUT ${WEB_ATLASES}/.baked
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_ATLASES}
  COMMAND ${FONTBAKE} ${WEB_ATLASES} ${CMAKE_SOURCE_DIR}/data/spartan.ttf 9-17,19-29,31-41,43-128
          ${CMAKE_SOURCE_DIR}/data/DejaVuSansMono.ttf 14-26
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_ATLASES}/.baked
  DEPENDS ${FONTBAKE} ${CMAKE_SOURCE_DIR}/data/spartan.ttf ${CMAKE_SOURCE_DIR}/data/DejaVuSansMono.ttf
  COMMENT "Baking the font atlases fetched when first used")
add_custom_target(web_data DEPENDS ${WEB_DATA}/.baked ${WEB_ATLASES}/.baked)

# ---- the page ----
set(CMAKE_EXECUTABLE_SUFFIX ".js")
add_executable(orrery-drift src/web/main.cpp src/web/screenshot.cpp src/web/sounds_ahead.cpp)
target_link_libraries(orrery-drift PRIVATE game kit_web)
add_dependencies(orrery-drift web_data)
target_link_options(orrery-drift PRIVATE
  -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -lopenal
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_orrery_summary,_orrery_touch,_orrery_key,_orrery_tapped,_orrery_sound_made,_orrery_page_left,_orrery_go_on,_orrery_pointer_seen,_orrery_comforts,_orrery_pin_clock,_malloc,_free -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--preload-file ${WEB_DATA}@/data" "SHELL:--exclude-file ${WEB_DATA}/.baked")
set_property(TARGET orrery-drift APPEND PROPERTY LINK_DEPENDS ${WEB_DATA}/.baked)
# ---- the sound worker: the sound set's generator on a thread of its own ----
add_executable(sound-maker tools/soundgen/in_worker.cpp)
target_include_directories(sound-maker PRIVATE tools/soundgen)
target_compile_options(sound-maker PRIVATE -ffp-contract=off)
target_link_options(sound-maker PRIVATE -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_soundgen_make,_soundgen_rate,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8)
add_dependencies(orrery-drift sound-maker)
add_custom_command(TARGET orrery-drift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/sound_worker.js ${CMAKE_BINARY_DIR}/bin/sound-worker.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/gpu_warmup.js ${CMAKE_BINARY_DIR}/bin/gpu-warmup.js)
set_property(TARGET orrery-drift APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/sound_worker.js
             ${CMAKE_SOURCE_DIR}/web/gpu_warmup.js)

# The page's files are copied (and the worker written) after each link, so a
# change to one of them links again.
foreach(page index.html page.js touch.js offline.js stay_awake.js manifest.webmanifest)
  add_custom_command(TARGET orrery-drift POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${page} ${CMAKE_BINARY_DIR}/bin/${page})
  set_property(TARGET orrery-drift APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/${page})
endforeach()
set_property(TARGET orrery-drift APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/sw.js.in
             ${CMAKE_SOURCE_DIR}/web/service_worker.cmake)
foreach(license spartan-LICENSE.txt DejaVuSansMono-LICENSE.txt)
  add_custom_command(TARGET orrery-drift POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/${license} ${CMAKE_BINARY_DIR}/bin/${license})
endforeach()

# ---- installable: the icons the manifest names, and the service worker,
# versioned by the hash of the files it keeps ----
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(WEB_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/orrery-drift.svg)
set(WEB_ICONS ${CMAKE_BINARY_DIR}/bin/icons)
foreach(size 192 512)
  add_custom_command(TARGET orrery-drift POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_ICONS}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${WEB_ICONS}/${size}.png ${WEB_ICON_SVG})
endforeach()
add_custom_command(TARGET orrery-drift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICON_SVG} ${WEB_ICONS}/orrery-drift.svg)
set(WEB_KEPT index.html page.js touch.js offline.js stay_awake.js manifest.webmanifest orrery-drift.js orrery-drift.wasm
    orrery-drift.data sound-worker.js sound-maker.js sound-maker.wasm gpu-warmup.js icons/192.png icons/512.png
    icons/orrery-drift.svg)
string(JOIN "," WEB_KEPT ${WEB_KEPT})
add_custom_command(TARGET orrery-drift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_BINARY_DIR}/bin -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js.in
          "-DFILES=${WEB_KEPT}" -P ${CMAKE_SOURCE_DIR}/web/service_worker.cmake)
