# The provider road's build helper.
#
# qv_provider(name SOURCES ... [CLASSES a.mof ...] [EXCEPTIONS ProviderException InstrumentationException]
#             [LINK ...])
# A provider library loaded by a CIM server: its sources, the exception classes it exports, and
# providercommon. CLASSES are the MOF declarations of the classes it serves; the build makes from
# them (cmake/QvClassGenerate.cmake)
#   - the CIM host's class-definition file, path in the target property QV_CLASSES_JSON
#     (build/<preset>/classes/<name>-classes.json), which also holds the DMTF classes the CIM host
#     needs to check them (platform/cimhost/schema/DmtfClasses.mof), and
#   - the class header <name>/Classes.h (RQ::Classes::<class>, see providercommon/ClassDeclaration.h),
#     on the include path of the library and of whatever links qv_provider_classes_<name>.

set(QV_CLASS_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/QvClassGenerate.cmake)
# The DMTF classes the CIM host knows (superclasses and classes of references of ours).
get_filename_component(QV_CIM_SCHEMA ${CMAKE_CURRENT_LIST_DIR}/../platform/cimhost/schema/DmtfClasses.mof ABSOLUTE)

# qv_class_declarations(name JSON file HEADER include/path.h MOF a.mof ... [SCHEMA] [INSTANCES fixtures.json])
# Makes from the MOF files the class-definition file and the class header, and the INTERFACE
# library `name` that puts the header on its users' include path (and makes both first).
# SCHEMA puts the DMTF classes the CIM host knows first into the class-definition file.
# INSTANCES adds the fixture instances of a file to the class-definition file (sample data for the
# CIM host: the instances of classes that no loaded provider serves).
function(qv_class_declarations name)
  cmake_parse_arguments(A "SCHEMA" "JSON;HEADER;INSTANCES" "MOF" ${ARGN})
  set(instances_arg "")
  set(instances_file "")
  if(A_INSTANCES)
    get_filename_component(instances_file ${A_INSTANCES} ABSOLUTE)
    set(instances_arg -DINSTANCES=${instances_file})
  endif()
  set(schema_arg "")
  set(schema_file "")
  if(A_SCHEMA)
    set(schema_file ${QV_CIM_SCHEMA})
    set(schema_arg -DSCHEMA=${schema_file})
  endif()
  set(mofs "")
  foreach(mof IN LISTS A_MOF)
    get_filename_component(mof ${mof} ABSOLUTE)
    list(APPEND mofs ${mof})
  endforeach()
  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(header ${include_dir}/${A_HEADER})
  get_filename_component(header_dir ${header} DIRECTORY)
  get_filename_component(json_dir ${A_JSON} DIRECTORY)
  # The files go to the generator separated by "|" (a list separator would not survive the command).
  string(REPLACE ";" "|" mof_arg "${mofs}")
  add_custom_command(OUTPUT ${A_JSON} ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${json_dir} ${header_dir}
    COMMAND ${CMAKE_COMMAND} "-DMOF=${mof_arg}" -DJSON=${A_JSON} -DHEADER=${header} ${schema_arg}
            ${instances_arg} -P ${QV_CLASS_GENERATOR}
    DEPENDS ${mofs} ${schema_file} ${instances_file} ${QV_CLASS_GENERATOR}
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
    qv_class_declarations(${classes_target} SCHEMA JSON ${json} HEADER ${name}/Classes.h MOF ${A_CLASSES})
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
