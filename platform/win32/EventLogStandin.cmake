# qvwin32_eventlog: the registry, event-log and file calls that the record log provider makes. In
# the Windows form the system's own (advapi32, kernel32, through qvwin32); on Linux one shared
# library, so that every module of a process (a provider and the test that loads it) sees the same
# registry. Its test hooks (qvwin32_eventlog_testing) are for tests only.
if(WIN32)
  add_library(qvwin32_eventlog INTERFACE)
  target_link_libraries(qvwin32_eventlog INTERFACE qvwin32)
else()
  include(QvJson)
  qv_library(qvwin32_eventlog SHARED
    SOURCES src/RegistryStandin.cpp src/EventLogStandin.cpp src/EventLogSetup.cpp
    PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include
    PUBLIC_LINK qvwin32
    LINK qv_json qvreadfile)
  target_include_directories(qvwin32_eventlog PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
endif()

if(QV_BUILD_TESTS)
  add_library(qvwin32_eventlog_testing INTERFACE)
  target_include_directories(qvwin32_eventlog_testing INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
  target_link_libraries(qvwin32_eventlog_testing INTERFACE qvwin32_eventlog)
  if(NOT WIN32)
    # The setup reader is compiled into the target with the fuzzing coverage.
    qv_fuzzer(eventlog_setup_fuzzer
      SOURCES fuzz/EventLogSetupFuzzer.cpp
      INSTRUMENT qvwin32_eventlog
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/eventlog-setup)
  endif()
endif()
