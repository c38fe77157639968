# The record files call the Windows API through the agent's door in the Windows form.
target_link_libraries(rqcommon PRIVATE qvwin32)

# Test support: a child process running a function, which a test can kill mid-work.
qv_library(rqcommon_testing STATIC
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/testing/ChildProcess.cpp
  PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include
  PUBLIC_LINK rqcommon)

# The CMPI helpers of the library (mapProperty) use the CMPI declarations.
target_link_libraries(rqcommon PUBLIC cmpi)
