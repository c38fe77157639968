# Test support: GoogleTest, labels, the concurrency (ThreadSanitizer) group and fuzz targets.

if(CMAKE_CROSSCOMPILING)
  # The Windows form compiles GoogleTest from Debian's source package.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

add_custom_target(concurrency_tests)
set_property(GLOBAL PROPERTY QV_SKIPPED_ON_WINDOWS "")

# Whether the test programs of a Windows build run under Wine here. AUTO asks the machine once
# (a tiny program of the build's word size); a machine whose kernel runs no 32-bit code builds
# the 32-bit form, checks its binaries and runs the suites in the 64-bit Windows build instead.
set(QV_WINE_RUNS OFF)
set(QV_WINE_SKIP_REASON "")
if(CMAKE_CROSSCOMPILING)
  set(QV_WINE_SUITES AUTO CACHE STRING "Run this Windows build's suites under Wine: AUTO, ON or OFF")
  set_property(CACHE QV_WINE_SUITES PROPERTY STRINGS AUTO ON OFF)
  if(QV_WINE_SUITES STREQUAL "AUTO")
    if(NOT DEFINED QV_WINE_PROBE_RESULT)
      execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-probe.sh ${QV_WINE_ARCH} ${CMAKE_C_COMPILER}
        OUTPUT_VARIABLE probe OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(QV_WINE_PROBE_RESULT "${probe}" CACHE INTERNAL "What the Wine probe said")
    endif()
    if(QV_WINE_PROBE_RESULT STREQUAL "yes")
      set(QV_WINE_RUNS ON)
    else()
      string(REGEX REPLACE "^no: " "" QV_WINE_SKIP_REASON "${QV_WINE_PROBE_RESULT}")
    endif()
  elseif(QV_WINE_SUITES)
    set(QV_WINE_RUNS ON)
  else()
    set(QV_WINE_SKIP_REASON "the suites of this build are switched off (QV_WINE_SUITES=OFF)")
  endif()
  if(QV_WINE_RUNS)
    message(STATUS "Windows test suites: run under Wine (${QV_WINE_ARCH})")
  else()
    message(STATUS "Windows test suites: not run in this build: ${QV_WINE_SKIP_REASON}")
  endif()
endif()

# qv_skipped_test(name reason): a CTest entry that reports the suite as skipped, with its reason.
function(qv_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped in the Windows form: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped in the Windows form")
endfunction()

# qv_test(name SOURCES ... [LINK ...] [LABELS ...] [CONCURRENCY] [HOST_ONLY reason]
#         [ENVIRONMENT ...])
# CONCURRENCY marks a suite that also runs under ThreadSanitizer. HOST_ONLY names why a suite
# cannot apply to the Windows form: there it is registered, labelled and skipped.
function(qv_test name)
  cmake_parse_arguments(A "CONCURRENCY" "HOST_ONLY" "SOURCES;LINK;LABELS;ENVIRONMENT;DEPENDS" ${ARGN})
  set(exclude "")
  if(CMAKE_CROSSCOMPILING AND (A_HOST_ONLY OR NOT QV_WINE_RUNS))
    # A suite that will not run here is not built by default either.
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${A_SOURCES})
  qv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set(labels ${A_LABELS})
  if(A_CONCURRENCY)
    list(APPEND labels concurrency)
    add_dependencies(concurrency_tests ${name})
  endif()
  if(CMAKE_CROSSCOMPILING AND A_HOST_ONLY)
    qv_skipped_test(${name} "${A_HOST_ONLY}")
    list(APPEND labels host-only)
  elseif(CMAKE_CROSSCOMPILING AND NOT QV_WINE_RUNS)
    qv_skipped_test(${name} "${QV_WINE_SKIP_REASON}")
    list(APPEND labels wine)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  set(env QV_SOURCE_DIR=${PROJECT_SOURCE_DIR} QV_BINARY_DIR=${PROJECT_BINARY_DIR} ${A_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(CMAKE_CROSSCOMPILING AND QV_WINE_RUNS)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wineprefix)
  endif()
endfunction()

# qv_wine_test(name COMMAND program [args...] [ENVIRONMENT ...] [LABELS ...])
# A test driven from the Linux side that runs Windows programs of the build under Wine (a script
# that installs a package with msiexec, for example). Windows form only; it gets the build's
# prefix and Wine word size in QV_WINEPREFIX and QV_WINE_ARCH, and the runner in QV_WINE_RUN.
function(qv_wine_test name)
  cmake_parse_arguments(A "" "" "COMMAND;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  if(NOT QV_WINE_RUNS)
    qv_skipped_test(${name} "${QV_WINE_SKIP_REASON}")
    set_tests_properties(${name} PROPERTIES LABELS "wine;${A_LABELS}")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  set(env QV_SOURCE_DIR=${PROJECT_SOURCE_DIR} QV_BINARY_DIR=${PROJECT_BINARY_DIR}
    QV_WINE_ARCH=${QV_WINE_ARCH} QV_WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix
    QV_WINE_RUN=${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${A_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "wine;${A_LABELS}"
    FIXTURES_REQUIRED wineprefix)
endfunction()

# qv_fuzzer(name SOURCES ... [LINK ...] [INSTRUMENT library ...] [CORPUS dir]): a libFuzzer target
# and a bounded run of it. The target's own sources are compiled with libFuzzer's coverage; so is
# every library named in INSTRUMENT (a library of this project whose code the target exercises):
# its sources, include folders and definitions go into the target in place of the library, which
# the target then does not link, and its own links are kept except to the libraries compiled in.
# Code the fuzzer cannot see guides nothing.
function(qv_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LINK;INSTRUMENT" ${ARGN})
  if(NOT QV_BUILD_FUZZERS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(sources ${A_SOURCES})
  set(links ${A_LINK})
  foreach(library ${A_INSTRUMENT})
    get_target_property(library_sources ${library} SOURCES)
    get_target_property(library_dir ${library} SOURCE_DIR)
    foreach(source ${library_sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${library_dir}/${source})
      endif()
      list(APPEND sources ${source})
    endforeach()
    get_target_property(library_links ${library} LINK_LIBRARIES)
    if(library_links)
      list(APPEND links ${library_links})
    endif()
  endforeach()
  if(A_INSTRUMENT)
    list(REMOVE_ITEM links ${A_INSTRUMENT})
    list(REMOVE_DUPLICATES links)
  endif()
  add_executable(${name} ${sources})
  qv_warnings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${links})
  foreach(library ${A_INSTRUMENT})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  endforeach()
  set(workdir ${PROJECT_BINARY_DIR}/fuzz/${name})
  set(seed "")
  if(A_CORPUS)
    set(seed "cp -R '${A_CORPUS}/.' '${workdir}/' && ")
  endif()
  # Each run starts from the shipped seeds in a scratch corpus folder of its own.
  add_test(NAME ${name}
    COMMAND sh -c "rm -rf '${workdir}' && mkdir -p '${workdir}' && ${seed}exec \"$0\" \"$@\" '${workdir}'"
      $<TARGET_FILE:${name}> -max_total_time=${QV_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

function(qv_finish_testing)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  if(QV_WINE_RUNS)
    # A fresh Wine prefix for each test run, made once before the suites; its Wine server is
    # waited for after the last one, so that no Wine process outlives the run.
    add_test(NAME wineprefix_setup
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh ${QV_WINE_ARCH} ${PROJECT_BINARY_DIR}/wineprefix)
    set_tests_properties(wineprefix_setup PROPERTIES FIXTURES_SETUP wineprefix TIMEOUT 300)
    add_test(NAME wineprefix_cleanup
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh ${QV_WINE_ARCH} ${PROJECT_BINARY_DIR}/wineprefix --stop)
    set_tests_properties(wineprefix_cleanup PROPERTIES FIXTURES_CLEANUP wineprefix TIMEOUT 120)
  endif()

  # The export check of every Windows binary in the table that this build makes
  # (qv_windows_deliverables read the table).
  get_property(binaries GLOBAL PROPERTY QV_WINDOWS_BINARIES)
  get_property(not_built GLOBAL PROPERTY QV_WINDOWS_NOT_BUILT)
  string(REPLACE ";" " " not_built "${not_built}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows-binaries.txt
    CONTENT "# not built yet: ${not_built}\n${binaries}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(format "PE32+")
  else()
    set(format "PE32")
  endif()
  add_test(NAME windows_exports
    COMMAND ${CMAKE_COMMAND} -DTABLE=${PROJECT_BINARY_DIR}/windows-binaries.txt
      -DOBJDUMP=${CMAKE_OBJDUMP} -DFORMAT=${format}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsBinaries.cmake)
  set_tests_properties(windows_exports PROPERTIES LABELS windows-exports)

  # The installed form: one folder in which every import of every binary is found, or in Windows.
  string(REPLACE ";" "," system_dlls "${QV_WINDOWS_SYSTEM_DLLS}")
  add_test(NAME windows_install
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DPREFIX=${PROJECT_BINARY_DIR}/install-check
      -DTABLE=${PROJECT_BINARY_DIR}/windows-binaries.txt -DOBJDUMP=${CMAKE_OBJDUMP} "-DSYSTEM=${system_dlls}"
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsInstall.cmake)
  set_tests_properties(windows_install PROPERTIES LABELS windows-exports)
endfunction()
