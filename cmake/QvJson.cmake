# qv_json: nlohmann-json (header only) for both forms. The Windows form takes the headers of the
# build machine's package, copied on their own so that no other Linux header is on its path.
include_guard(GLOBAL)

add_library(qv_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(QV_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QV_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann-json headers not found (package nlohmann-json3-dev)")
  endif()
  file(COPY ${QV_JSON_INCLUDE}/nlohmann DESTINATION ${PROJECT_BINARY_DIR}/qvjson/include)
  target_include_directories(qv_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/qvjson/include)
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(qv_json INTERFACE nlohmann_json::nlohmann_json)
endif()
