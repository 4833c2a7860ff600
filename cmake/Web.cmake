# The web build: the game as WebAssembly with WebGL 2, for phone browsers.
# Configure it with emscripten's toolchain (scripts/web-build.sh does):
#   emcmake cmake -S . -B build/web -Dglm_DIR=cmake/web -Dnlohmann_json_DIR=cmake/web
# The page, the script, the .wasm and the packaged content land together in
# build/web/site, ready to be served as they are (or copied to any static
# host: HOSTING.md there says which headers to send).

set(TILEPATH_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set(TILEPATH_WEB_DIR "${CMAKE_CURRENT_SOURCE_DIR}/src/engine/web")

# libc++ 13 ships only <experimental/coroutine> (engine/coro.hpp picks it),
# and clang 14 warns at every coroutine that its traits go away in LLVM 15.
# There is nothing else to use with this toolchain.
target_compile_options(tilepath_engine PUBLIC -Wno-deprecated-experimental-coroutine)

# --- the web platform, the shared OpenGL ES 3 / WebGL 2 renderer and OpenAL ---
file(GLOB TILEPATH_WEB_SOURCES CONFIGURE_DEPENDS
  src/engine/web/*.cpp
  src/engine/gl/*.cpp
  src/engine/openal/*.cpp)
# The browser test's probe goes only into the test's program (below).
list(FILTER TILEPATH_WEB_SOURCES EXCLUDE REGEX "/web_probe\\.cpp$")
add_library(tilepath_engine_web STATIC ${TILEPATH_WEB_SOURCES})
target_link_libraries(tilepath_engine_web PUBLIC tilepath_engine glm::glm)
tilepath_warnings(tilepath_engine_web)

# --- the app layer: only the game's content and scene list ---
# The desktop's commands (check, solve, screenshots with a window of their
# own...) have no place in the browser, and some open SDL, which the web
# build does not have: the app library of CMakeLists.txt is left out here.
set_target_properties(tilepath_app PROPERTIES EXCLUDE_FROM_ALL TRUE)
add_library(tilepath_app_web STATIC src/app/game_scenes.cpp src/app/daily_scene.cpp)
target_link_libraries(tilepath_app_web PUBLIC tilepath_game tilepath_engine)
tilepath_warnings(tilepath_app_web)

# --- optimisation by folder ---
# What runs in every frame (the web platform and its renderer, the
# interface's layout and pictures) and the solver's search keep the build
# type's -O3; every other folder, the browser's main and the link (wasm-opt)
# are built for size. Measured in headless Chromium against everything at
# -O3 (wasm 359.9 KB compressed): this 301.4 KB; the engine core at -O3 too
# 319.1 KB for a start 2 ms shorter (main to the first frame 56 ms against
# 58); the web platform at -Oz too 296.8 KB for a second visit 5 % slower
# (63 ms).
set(TILEPATH_WEB_FAST engine_web ui solve)
foreach(folder engine engine_web ${TILEPATH_GAME_FOLDERS} app_web)
  if(NOT folder IN_LIST TILEPATH_WEB_FAST)
    target_compile_options(tilepath_${folder} PRIVATE -Oz)
  endif()
endforeach()

# --- the content, as the browser gets it ---
# The content folder with the font cut down to the characters the game can
# draw: every string literal of src/ and every text of content/'s JSON files
# (scripts/font-subset.py), and its JSON compact (scripts/web-content.py). A
# changed source or content file makes it again.
find_program(TILEPATH_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TILEPATH_PYTHON)
  find_program(TILEPATH_PYTHON python3 REQUIRED)
endif()
set(TILEPATH_WEB_CONTENT "${CMAKE_BINARY_DIR}/content")
set(TILEPATH_FONT "fonts/DejaVuSans.ttf")
file(GLOB_RECURSE TILEPATH_CONTENT_FILES CONFIGURE_DEPENDS "${TILEPATH_CONTENT_DIR}/*")
file(GLOB_RECURSE TILEPATH_TEXT_SOURCES CONFIGURE_DEPENDS src/*.cpp src/*.hpp)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/content.stamp"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${TILEPATH_WEB_CONTENT}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${TILEPATH_CONTENT_DIR}" "${TILEPATH_WEB_CONTENT}"
  COMMAND ${TILEPATH_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/font-subset.py" subset
    --src "${CMAKE_CURRENT_SOURCE_DIR}/src" --content "${TILEPATH_CONTENT_DIR}"
    --font "${TILEPATH_CONTENT_DIR}/${TILEPATH_FONT}" --out "${TILEPATH_WEB_CONTENT}/${TILEPATH_FONT}"
  # The font's license goes in the site beside the game, not in its package
  # (1.4 KB less to load).
  COMMAND ${CMAKE_COMMAND} -E rename "${TILEPATH_WEB_CONTENT}/fonts/LICENSE" "${CMAKE_BINARY_DIR}/font-LICENSE"
  # JSON written compactly, the worlds' source lists left out (3.4 KB less).
  COMMAND ${TILEPATH_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/web-content.py" "${TILEPATH_WEB_CONTENT}"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/content.stamp"
  DEPENDS ${TILEPATH_CONTENT_FILES} ${TILEPATH_TEXT_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/font-subset.py"
    "${CMAKE_CURRENT_SOURCE_DIR}/scripts/web-content.py"
  COMMENT "The web's content, its font cut down to the game's characters"
  VERBATIM)
add_custom_target(tilepath_web_content DEPENDS "${CMAKE_BINARY_DIR}/content.stamp")

# --- the programs: tilepath.js, tilepath.wasm and tilepath.data ---
# The content folder travels as tilepath.data, unpacked at /content before
# main runs (src/app/web_main.cpp). Two programs and two sites: the one to
# ship (tilepath, in site/) and the browser test's (tilepath_probe, in
# site-test/), which adds the probe the test reads the game through
# (engine/web/web_probe.hpp, app/web_probe_game.hpp). The probe is 6.4 KB of
# the compressed wasm and js.
set(TILEPATH_WEB_BOOT "${TILEPATH_WEB_DIR}/web_boot.js")
set(TILEPATH_WEB_PROBE_JS "${TILEPATH_WEB_DIR}/web_probe.js")
find_program(TILEPATH_BROTLI brotli REQUIRED)
file(GLOB_RECURSE TILEPATH_PAGE_FILES CONFIGURE_DEPENDS web/*)

# The folders whose code the first menu frames do not run: it comes in a
# second module, tilepath.deferred.wasm, fetched once the game runs
# (web/shell.js), but for the few functions of theirs the menu calls
# (cmake/web/first-frames.txt, made by tests/web/first_frames.mjs).
set(TILEPATH_WEB_DEFERRED_FOLDERS format sound board solve generate look ui progress tools level editor menu app_web)
list(JOIN TILEPATH_WEB_DEFERRED_FOLDERS "," TILEPATH_WEB_DEFERRED)

# tilepath_web_program(TARGET PROGRAM_DIR SITE_DIR [SOURCES files...] [PRE_JS files...]
#                      [DEFINES names...])
function(tilepath_web_program target program_dir site_dir)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRE_JS;DEFINES" ${ARGN})
  add_executable(${target} src/app/web_main.cpp ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE -Oz)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  target_link_options(${target} PRIVATE -Oz)
  add_dependencies(${target} tilepath_web_content)
  target_link_libraries(${target} PRIVATE tilepath_app_web tilepath_game tilepath_engine_web)
  tilepath_warnings(${target})
  set(pre_js ${TILEPATH_WEB_BOOT} ${ARG_PRE_JS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME tilepath
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${program_dir}"
    LINK_DEPENDS "${pre_js};${CMAKE_BINARY_DIR}/content.stamp;${CMAKE_CURRENT_SOURCE_DIR}/cmake/web/first-frames.txt;${CMAKE_CURRENT_SOURCE_DIR}/scripts/wasm-defer.py")
  set(pre_js_options)
  foreach(file IN LISTS pre_js)
    list(APPEND pre_js_options "SHELL:--pre-js \"${file}\"")
  endforeach()
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2
    # The page makes the WebGL context while the program downloads (web/index.html).
    -sGL_PREINITIALIZED_CONTEXT=1
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,allocateUTF8
    -lopenal
    -lidbfs.js
    ${pre_js_options}
    "SHELL:--preload-file \"${TILEPATH_WEB_CONTENT}@/content\""
    # Linked whole, with names, then split in two (scripts/wasm-defer.py).
    -sSPLIT_MODULE
    -Wno-experimental
    --profiling-funcs)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${TILEPATH_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/wasm-defer.py"
      --program "${program_dir}" --libs "${CMAKE_BINARY_DIR}" --folders "${TILEPATH_WEB_DEFERRED}"
      --keep "${CMAKE_CURRENT_SOURCE_DIR}/cmake/web/first-frames.txt"
    VERBATIM)

  # The site: the program and the page under hashed names, the service
  # worker and the manifest, compressed copies (scripts/web-site.py).
  add_custom_command(OUTPUT "${site_dir}.stamp"
    COMMAND ${TILEPATH_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/web-site.py"
      --program "${program_dir}" --page "${CMAKE_CURRENT_SOURCE_DIR}/web" --out "${site_dir}"
      --file "fonts/LICENSE=${CMAKE_BINARY_DIR}/font-LICENSE"
    COMMAND ${CMAKE_COMMAND} -E touch "${site_dir}.stamp"
    DEPENDS ${target} ${TILEPATH_PAGE_FILES} "${CMAKE_CURRENT_SOURCE_DIR}/scripts/web-site.py"
      "${CMAKE_CURRENT_SOURCE_DIR}/scripts/js-minify.mjs"
    COMMENT "The site ${site_dir}, ready to serve"
    VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS "${site_dir}.stamp")
endfunction()

tilepath_web_program(tilepath "${CMAKE_BINARY_DIR}/program" "${TILEPATH_SITE_DIR}")
tilepath_web_program(tilepath_probe "${CMAKE_BINARY_DIR}/program-test" "${CMAKE_BINARY_DIR}/site-test"
  SOURCES src/app/web_probe_game.cpp src/engine/web/web_probe.cpp
  PRE_JS "${TILEPATH_WEB_PROBE_JS}"
  DEFINES TILEPATH_WEB_PROBE)
