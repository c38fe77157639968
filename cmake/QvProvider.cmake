# The provider road's build helper.
#
# qv_provider(name SOURCES ... [CLASSES a.mof ...] [EXCEPTIONS ProviderException InstrumentationException]
#             [LINK ...])
# A provider library loaded by a CIM server: its sources, the exception classes it exports, and
# providercommon. CLASSES are the MOF declarations of the classes it serves; the build makes from
# them (cmake/QvClassGenerate.cmake)
#   - the CIM host's class-definition file, path in the target property QV_CLASSES_JSON
#     (build/<preset>/classes/<name>-classes.json), and
#   - the class header <name>/Classes.h (RQ::Classes::<class>, see providercommon/ClassDeclaration.h),
#     on the include path of the library and of whatever links qv_provider_classes_<name>.

set(QV_CLASS_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/QvClassGenerate.cmake)

function(qv_provider name)
  cmake_parse_arguments(A "" "" "SOURCES;CLASSES;EXCEPTIONS;LINK" ${ARGN})
  set(sources ${A_SOURCES})
  foreach(exception IN LISTS A_EXCEPTIONS)
    list(APPEND sources ${QV_PROVIDER_COMMON_DIR}/src/${exception}.cpp)
  endforeach()
  set(classes_target "")
  if(A_CLASSES)
    set(mofs "")
    foreach(mof IN LISTS A_CLASSES)
      get_filename_component(mof ${mof} ABSOLUTE)
      list(APPEND mofs ${mof})
    endforeach()
    set(json ${PROJECT_BINARY_DIR}/classes/${name}-classes.json)
    set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
    set(header ${include_dir}/${name}/Classes.h)
    string(REPLACE ";" "\\;" mof_arg "${mofs}")
    add_custom_command(OUTPUT ${json} ${header}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/classes ${include_dir}/${name}
      COMMAND ${CMAKE_COMMAND} "-DMOF=${mof_arg}" -DJSON=${json} -DHEADER=${header} -P ${QV_CLASS_GENERATOR}
      DEPENDS ${mofs} ${QV_CLASS_GENERATOR}
      COMMENT "Class declarations of ${name}"
      VERBATIM)
    set(classes_target qv_provider_classes_${name})
    add_custom_target(${classes_target}_files DEPENDS ${json} ${header})
    add_library(${classes_target} INTERFACE)
    target_include_directories(${classes_target} INTERFACE ${include_dir})
    target_link_libraries(${classes_target} INTERFACE providercommon)
    add_dependencies(${classes_target} ${classes_target}_files)
  endif()
  qv_library(${name} MODULE
    SOURCES ${sources}
    LINK providercommon ${classes_target} ${A_LINK}
    BUILD_DEFINE QV_PROVIDER_BUILD)
  if(A_CLASSES)
    add_dependencies(${name} ${classes_target}_files)
    set_target_properties(${name} PROPERTIES QV_CLASSES_JSON ${json})
  endif()
  if(WIN32)
    # Next to the programs and the DLLs it needs, like every other Windows module.
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
endfunction()
