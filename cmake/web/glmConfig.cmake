# glm for the web build (see HostHeaders.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake")
tilepath_host_headers(glm::glm glm/glm.hpp)
set(glm_FOUND TRUE)
