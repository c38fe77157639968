# qv_version_block(target DESCRIPTION text): the library carries its version description where
# a user reads it from the file: a version resource in the Windows form, the ELF section
# QV_VERSION_SECTION on Linux (readelf -p .qvversion <file>).
set(QV_VERSION_SECTION .qvversion CACHE INTERNAL "ELF section holding a library's version description")
include_guard(GLOBAL)
set(QV_VERSION_BLOCK_DIR ${CMAKE_CURRENT_LIST_DIR}/versionblock CACHE INTERNAL "")

function(qv_version_block target)
  cmake_parse_arguments(A "" "DESCRIPTION" "" ${ARGN})
  set(QV_VERSION_DESCRIPTION "${A_DESCRIPTION}")
  set(QV_VERSION_LIBRARY "${target}")
  set(QV_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
  set(QV_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  if(WIN32)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/versionblock/${target}.rc)
    configure_file(${QV_VERSION_BLOCK_DIR}/version.rc.in ${out} @ONLY)
  else()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/versionblock/${target}_version.c)
    configure_file(${QV_VERSION_BLOCK_DIR}/version_section.c.in ${out} @ONLY)
  endif()
  target_sources(${target} PRIVATE ${out})
endfunction()
