# Build rules shared by every component.

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
  set(QV_WARNINGS -Wall -Wextra -Werror)
endif()

if(QV_SANITIZERS)
  add_compile_options(-fsanitize=${QV_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QV_SANITIZERS})
endif()

if(WIN32)
  set(QV_WINDOWS ON)
  # One C++ runtime shared by all modules, so that exceptions and objects cross DLL boundaries:
  # the compiler's runtime DLLs are copied next to the programs.
  file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  # The exception model of the compiler's runtime differs between the two word sizes.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(qv_libgcc libgcc_s_seh-1.dll)
  else()
    set(qv_libgcc libgcc_s_dw2-1.dll)
  endif()
  foreach(dll libstdc++-6.dll ${qv_libgcc} libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}")
      find_file(dll_path_${dll} ${dll} PATHS /usr/${QV_MINGW_TRIPLE}/lib /usr/lib/gcc/${QV_MINGW_TRIPLE}
        PATH_SUFFIXES 12-posix 12-win32 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
      set(dll_path ${dll_path_${dll}})
    endif()
    if(NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "mingw-w64 runtime ${dll} not found")
    endif()
    file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
else()
  set(QV_WINDOWS OFF)
  # Libraries find their neighbours in the build tree and after installation.
  set(CMAKE_BUILD_RPATH ${PROJECT_BINARY_DIR}/lib)
endif()

# qv_warnings(target): our own code builds without warnings.
function(qv_warnings target)
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
endfunction()

# qv_library(name SHARED|STATIC|MODULE SOURCES ... [PUBLIC_INCLUDE dir] [BUILD_DEFINE macro]
#            [LINK ...] [PUBLIC_LINK ...])
# BUILD_DEFINE names the macro that tells the library's own headers to export rather than import.
function(qv_library name kind)
  cmake_parse_arguments(A "" "BUILD_DEFINE" "SOURCES;PUBLIC_INCLUDE;LINK;PUBLIC_LINK" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  qv_warnings(${name})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_BUILD_DEFINE)
    target_compile_definitions(${name} PRIVATE ${A_BUILD_DEFINE})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PRIVATE ${A_LINK})
  endif()
  if(A_PUBLIC_LINK)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LINK})
  endif()
  if(WIN32 AND NOT kind STREQUAL "STATIC")
    # Deliverables carry their plain names (no "lib" prefix) in the Windows form.
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
endfunction()

# qv_check_components(folders...): every listed component folder has a CMakeLists.txt, and every
# folder with one under platform/, ic/, providers/ or tools/ is listed.
function(qv_check_components)
  foreach(component IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${component}/CMakeLists.txt)
      message(FATAL_ERROR "component ${component} is listed in QV_COMPONENTS but has no CMakeLists.txt")
    endif()
  endforeach()
  file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/*/CMakeLists.txt
    ${PROJECT_SOURCE_DIR}/ic/*/CMakeLists.txt ${PROJECT_SOURCE_DIR}/providers/*/CMakeLists.txt
    ${PROJECT_SOURCE_DIR}/tools/*/CMakeLists.txt)
  foreach(file IN LISTS found)
    get_filename_component(component ${file} DIRECTORY)
    if(NOT component IN_LIST ARGN)
      message(FATAL_ERROR "component folder ${component} is not listed in QV_COMPONENTS")
    endif()
  endforeach()
endfunction()

# qv_parser_objects(name SOURCES ... [INCLUDE dirs...] [DEFINE macros...] [LINK ...]): the units
# of a parser of outside input, compiled once for both the library that holds them and the
# parser's fuzz target (link the object library to each). Where fuzz targets are built, the
# units carry libFuzzer's coverage instrumentation.
function(qv_parser_objects name)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDE;DEFINE;LINK" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES})
  qv_warnings(${name})
  target_include_directories(${name} PUBLIC ${A_INCLUDE})
  target_compile_definitions(${name} PRIVATE ${A_DEFINE})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  if(QV_BUILD_FUZZERS AND NOT CMAKE_CROSSCOMPILING)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
