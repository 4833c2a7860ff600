# nlohmann-json for the web build (see HostHeaders.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake")
tilepath_host_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp)
set(nlohmann_json_FOUND TRUE)
