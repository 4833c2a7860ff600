# Checks the folder order of src/: a file in src/FOLDER/ may include
# "FOLDER/..." and the folders listed before FOLDER in TILEPATH_FOLDER_ORDER,
# nothing else of src/ (src/engine, first in the order, includes nothing of the
# game; src/app, last, includes anything). Run as a build step:
#   cmake -DSOURCE_DIR=... "-DORDER=engine;format;..." -DSTAMP=... -P CheckIncludeOrder.cmake
# Each include against the order is one message "FILE: FOLDER may not include
# "OTHER/HEADER" (the order is ...)", and the step fails.
if(NOT SOURCE_DIR OR NOT ORDER OR NOT STAMP)
  message(FATAL_ERROR "CheckIncludeOrder.cmake needs SOURCE_DIR, ORDER and STAMP")
endif()

string(REPLACE ";" " < " order_text "${ORDER}")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.hpp")
set(faults 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND ORDER "${folder}" rank)
  if(rank EQUAL -1)
    message(SEND_ERROR "src/${source}: the folder src/${folder} has no place in the order (${order_text}): add it in cmake/GameFolders.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"(([^\"/]+)/[^\"]*)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    set(other "${CMAKE_MATCH_2}")
    list(FIND ORDER "${other}" other_rank)
    if(other_rank EQUAL -1)
      # Not a folder of src/ (a system or third-party header in quotes).
      if(EXISTS "${SOURCE_DIR}/src/${other}")
        message(SEND_ERROR "src/${source}: includes \"${other}/...\", a folder with no place in the order (${order_text})")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    if(other_rank GREATER rank)
      message(SEND_ERROR "src/${source}: ${folder} may not include \"${header}\" (the order is ${order_text})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} includes against the folder order (docs/architecture.md, \"Folders\")")
endif()
file(WRITE "${STAMP}" "")
