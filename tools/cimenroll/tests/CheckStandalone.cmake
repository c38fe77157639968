# The Windows form of cimenroll stands alone: it binds no DLL of the compiler's runtime and none
# of ours at load time (cmake -P, -DOBJDUMP=<mingw objdump> -DPROGRAM=<cimenroll.exe>).
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
foreach(name IN LISTS names)
  string(TOLOWER "${name}" lower)
  if(NOT lower MATCHES "dll name: (kernel32|msvcrt|ws2_32|advapi32|user32)\\.dll")
    message(FATAL_ERROR "cimenroll binds ${name}: not a standalone program")
  endif()
  message("ok   ${name}")
endforeach()
