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

# qv_test(name SOURCES ... [LINK ...] [LABELS ...] [CONCURRENCY] [HOST_ONLY reason]
#         [ENVIRONMENT ...] [DEPENDS targets...])
# CONCURRENCY marks a suite that also runs under ThreadSanitizer. HOST_ONLY names why a suite
# cannot apply to the Windows form: there it is registered, labelled and skipped.
function(qv_test name)
  cmake_parse_arguments(A "CONCURRENCY" "HOST_ONLY" "SOURCES;LINK;LABELS;ENVIRONMENT;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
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
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped in the Windows form: ${A_HOST_ONLY}")
    list(APPEND labels host-only)
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped in the Windows form")
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  set(env QV_SOURCE_DIR=${PROJECT_SOURCE_DIR} QV_BINARY_DIR=${PROJECT_BINARY_DIR} ${A_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wineprefix)
  endif()
endfunction()

# qv_fuzzer(name SOURCES ... [LINK ...] [CORPUS dir]): a libFuzzer target and a bounded run of it.
function(qv_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LINK" ${ARGN})
  if(NOT QV_BUILD_FUZZERS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qv_warnings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LINK})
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
  if(CMAKE_CROSSCOMPILING)
    # A fresh Wine prefix for each test run, made once before the suites.
    add_test(NAME wineprefix_setup
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh ${PROJECT_BINARY_DIR}/wineprefix)
    set_tests_properties(wineprefix_setup PROPERTIES FIXTURES_SETUP wineprefix TIMEOUT 300)
  endif()
endfunction()
