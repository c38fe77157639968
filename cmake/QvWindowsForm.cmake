# The deliverables of the Windows form: the table of Windows binaries (WindowsExports.cmake), their
# installation into one folder with every DLL they import that Windows does not have, and
# programs that carry their own C++ runtime.
include_guard(GLOBAL)

# The DLLs every Windows machine has, which the installed form does not carry.
set(QV_WINDOWS_SYSTEM_DLLS
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll ws2_32.dll
  msi.dll version.dll msvcrt.dll ntdll.dll)

# qv_windows_binary(deliverable [EXPORTS names...] [IMPORTS dlls...] [ORDINAL_IMPORTS dlls...]
#                   [GUI|CONSOLE]): one line of the table of Windows binaries
# (cmake/WindowsExports.cmake). The check reads the binary's PE headers: the word size of the
# build (PE32 in the 32-bit form), the exports under their plain names, the libraries it binds at
# load time (ORDINAL_IMPORTS: every function of that library imported by ordinal) and, for
# programs, the subsystem. Every binary of the table that the build makes is installed.
function(qv_windows_binary name)
  cmake_parse_arguments(A "GUI;CONSOLE" "" "EXPORTS;IMPORTS;ORDINAL_IMPORTS" ${ARGN})
  if(NOT TARGET ${name})
    set_property(GLOBAL APPEND PROPERTY QV_WINDOWS_NOT_BUILT ${name})
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_WINDOWS_DELIVERABLES ${name})
  set(subsystem "")
  if(A_GUI)
    set(subsystem "Windows GUI")
  elseif(A_CONSOLE)
    set(subsystem "Windows CUI")
  endif()
  string(REPLACE ";" "," exports "${A_EXPORTS}")
  string(REPLACE ";" "," imports "${A_IMPORTS}")
  string(REPLACE ";" "," ordinal_imports "${A_ORDINAL_IMPORTS}")
  set_property(GLOBAL APPEND_STRING PROPERTY QV_WINDOWS_BINARIES
    "${name}|$<TARGET_FILE:${name}>|${subsystem}|${exports}|${imports}|${ordinal_imports}\n")
endfunction()

# qv_standalone_program(target): a program that runs on its own in the Windows form links the C++
# runtime statically, so that it needs no DLL beside it. Libraries that pass C++ objects across
# their boundaries keep sharing the one runtime DLL.
function(qv_standalone_program target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# qv_windows_deliverables(): reads the table after every component; in the Windows form,
# `cmake --install` puts each deliverable the build makes into the one install folder, then the
# DLLs they import from the build's program folder (the compiler's runtime, the libraries they
# build on), found by reading their import tables (cmake/InstallWindowsImports.cmake).
function(qv_windows_deliverables)
  include(${PROJECT_SOURCE_DIR}/cmake/WindowsExports.cmake)
  if(NOT WIN32)
    return()
  endif()
  get_property(deliverables GLOBAL PROPERTY QV_WINDOWS_DELIVERABLES)
  install(TARGETS ${deliverables}
    RUNTIME DESTINATION .
    LIBRARY DESTINATION .
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
  install(CODE "set(QV_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(QV_IMPORT_DIR \"${CMAKE_RUNTIME_OUTPUT_DIRECTORY}\")
set(QV_SYSTEM_DLLS \"${QV_WINDOWS_SYSTEM_DLLS}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallWindowsImports.cmake)
endfunction()
