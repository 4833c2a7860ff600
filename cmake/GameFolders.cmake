# The game's folders under src/, lowest first. A folder builds as a library of
# its own that links the folders before it, and its files may include only
# its own headers and those of the folders before it: the build step
# tilepath_include_order (cmake/CheckIncludeOrder.cmake) fails on any other.
# src/engine comes first (it knows no game); src/app, the programs, last.
# docs/architecture.md ("Folders") says what each folder holds.
set(TILEPATH_GAME_FOLDERS format sound board solve generate look ui progress tools level editor menu)
set(TILEPATH_FOLDER_ORDER engine ${TILEPATH_GAME_FOLDERS} app)

set(TILEPATH_ORDER_STAMP "${CMAKE_CURRENT_BINARY_DIR}/include-order.stamp")
file(GLOB_RECURSE TILEPATH_ORDERED_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.hpp")
add_custom_command(OUTPUT "${TILEPATH_ORDER_STAMP}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
    "-DORDER=${TILEPATH_FOLDER_ORDER}" "-DSTAMP=${TILEPATH_ORDER_STAMP}"
    -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckIncludeOrder.cmake"
  DEPENDS ${TILEPATH_ORDERED_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckIncludeOrder.cmake"
  COMMENT "Checking the folder order of the includes"
  VERBATIM)
add_custom_target(tilepath_include_order DEPENDS "${TILEPATH_ORDER_STAMP}")
add_dependencies(tilepath_engine tilepath_include_order)

set(below tilepath_engine)
foreach(folder IN LISTS TILEPATH_GAME_FOLDERS)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/${folder}/*.cpp")
  add_library(tilepath_${folder} STATIC ${sources})
  target_link_libraries(tilepath_${folder} PUBLIC ${below})
  tilepath_warnings(tilepath_${folder})
  set(below tilepath_${folder})
endforeach()
# The settings screen's About line.
target_compile_definitions(tilepath_menu PRIVATE TILEPATH_VERSION="${PROJECT_VERSION}")

# Everything of the game at once, for the programs, the tests and the benches.
add_library(tilepath_game INTERFACE)
target_link_libraries(tilepath_game INTERFACE ${below})
