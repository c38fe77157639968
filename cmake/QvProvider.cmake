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

# qv_class_declarations(name JSON file HEADER include/path.h MOF a.mof ...)
# Makes from the MOF files the class-definition file and the class header, and the INTERFACE
# library `name` that puts the header on its users' include path (and makes both first).
function(qv_class_declarations name)
  cmake_parse_arguments(A "" "JSON;HEADER" "MOF" ${ARGN})
  set(mofs "")
  foreach(mof IN LISTS A_MOF)
    get_filename_component(mof ${mof} ABSOLUTE)
    list(APPEND mofs ${mof})
  endforeach()
  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(header ${include_dir}/${A_HEADER})
  get_filename_component(header_dir ${header} DIRECTORY)
  get_filename_component(json_dir ${A_JSON} DIRECTORY)
  # One argument for the list: $<SEMICOLON> keeps its separators through the command line.
  string(REPLACE ";" "$<SEMICOLON>" mof_arg "${mofs}")
  add_custom_command(OUTPUT ${A_JSON} ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${json_dir} ${header_dir}
    COMMAND ${CMAKE_COMMAND} "-DMOF=${mof_arg}" -DJSON=${A_JSON} -DHEADER=${header} -P ${QV_CLASS_GENERATOR}
    DEPENDS ${mofs} ${QV_CLASS_GENERATOR}
    COMMENT "Class declarations of ${name}"
    VERBATIM)
  add_custom_target(${name}_files DEPENDS ${A_JSON} ${header})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${include_dir})
  target_link_libraries(${name} INTERFACE providercommon)
  add_dependencies(${name} ${name}_files)
endfunction()

function(qv_provider name)
  cmake_parse_arguments(A "" "" "SOURCES;CLASSES;EXCEPTIONS;LINK" ${ARGN})
  set(sources ${A_SOURCES})
  foreach(exception IN LISTS A_EXCEPTIONS)
    list(APPEND sources ${QV_PROVIDER_COMMON_DIR}/src/${exception}.cpp)
  endforeach()
  set(classes_target "")
  if(A_CLASSES)
    set(classes_target qv_provider_classes_${name})
    set(json ${PROJECT_BINARY_DIR}/classes/${name}-classes.json)
    qv_class_declarations(${classes_target} JSON ${json} HEADER ${name}/Classes.h MOF ${A_CLASSES})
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
