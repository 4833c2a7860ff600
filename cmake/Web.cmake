# The web build: the game as WebAssembly with WebGL 2, for phone browsers.
# Configure it with emscripten's toolchain (scripts/web-build.sh does):
#   emcmake cmake -S . -B build/web -Dglm_DIR=cmake/web -Dnlohmann_json_DIR=cmake/web
# The page, the script, the .wasm and the packaged content land together in
# build/web/site, ready to be served as they are.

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
add_library(tilepath_engine_web STATIC ${TILEPATH_WEB_SOURCES})
target_link_libraries(tilepath_engine_web PUBLIC tilepath_engine glm::glm)
tilepath_warnings(tilepath_engine_web)

# --- the app layer: only the game's content and scene list ---
# The desktop's commands (check, solve, screenshots with a window of their
# own...) have no place in the browser, and some open SDL, which the web
# build does not have: the app library of CMakeLists.txt is left out here.
set_target_properties(tilepath_app PROPERTIES EXCLUDE_FROM_ALL TRUE)
add_library(tilepath_app_web STATIC src/app/game_scenes.cpp)
target_link_libraries(tilepath_app_web PUBLIC tilepath_game tilepath_engine)
tilepath_warnings(tilepath_app_web)

# --- the program: tilepath.js, tilepath.wasm and tilepath.data ---
# The content folder travels as tilepath.data, unpacked at /content before
# main runs (web_main.cpp); a changed or added level file links it again.
file(GLOB_RECURSE TILEPATH_CONTENT_FILES CONFIGURE_DEPENDS "${TILEPATH_CONTENT_DIR}/*")
add_executable(tilepath src/app/web_main.cpp)
target_link_libraries(tilepath PRIVATE tilepath_app_web tilepath_game tilepath_engine_web)
tilepath_warnings(tilepath)
set(TILEPATH_WEB_BOOT "${TILEPATH_WEB_DIR}/web_boot.js")
set_target_properties(tilepath PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${TILEPATH_SITE_DIR}"
  LINK_DEPENDS "${TILEPATH_WEB_BOOT};${TILEPATH_CONTENT_FILES}")
target_link_options(tilepath PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -lopenal
  -lidbfs.js
  "SHELL:--pre-js \"${TILEPATH_WEB_BOOT}\""
  "SHELL:--preload-file \"${TILEPATH_CONTENT_DIR}@/content\"")

# --- the page ---
file(GLOB TILEPATH_PAGE_FILES CONFIGURE_DEPENDS web/*.html web/*.css web/*.js)
set(TILEPATH_PAGE_COPIES)
foreach(file IN LISTS TILEPATH_PAGE_FILES)
  get_filename_component(name "${file}" NAME)
  add_custom_command(OUTPUT "${TILEPATH_SITE_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${TILEPATH_SITE_DIR}/${name}"
    DEPENDS "${file}"
    COMMENT "Page file ${name}")
  list(APPEND TILEPATH_PAGE_COPIES "${TILEPATH_SITE_DIR}/${name}")
endforeach()
add_custom_target(tilepath_page ALL DEPENDS ${TILEPATH_PAGE_COPIES})
add_dependencies(tilepath tilepath_page)
