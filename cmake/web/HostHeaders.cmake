# Header-only Debian packages (glm, nlohmann-json) in the web build. Their own
# CMake files point at /usr/include, which would put the host's C library in
# front of emscripten's. Instead each package's folder is linked alone into a
# folder of the build tree, and that folder is the include path.
function(tilepath_host_headers target header)
  if(TARGET ${target})
    return()
  endif()
  find_path(_tilepath_root ${header}
    PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT _tilepath_root)
    message(FATAL_ERROR "${header} not found in /usr/include (scripts/deps.sh installs it)")
  endif()
  string(REGEX REPLACE "/.*" "" top "${header}")
  set(staged "${CMAKE_BINARY_DIR}/host-headers")
  file(MAKE_DIRECTORY "${staged}")
  if(NOT EXISTS "${staged}/${top}")
    file(CREATE_LINK "${_tilepath_root}/${top}" "${staged}/${top}" SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${staged}")
  unset(_tilepath_root CACHE)
endfunction()
