# Generates from the MOF class declarations of one provider library the CIM host's class-definition
# file and the library's C++ class header. Run as a script:
#   cmake -DMOF="a.mof;b.mof" -DJSON=out.json -DHEADER=out.h -P QvClassGenerate.cmake
#
# The MOF read is this subset of the notation:
#   // comments and /* comments */
#   [Provider("RawSmBiosProvider"), Description("...")]      class qualifiers (Provider names the
#   class QvoLMR_RawSMBIOSTable : CIM_Setting {              provider serving it; superclass optional)
#       [Key] uint16 Handle;                                 property qualifiers: Key
#       string StringTable[];                                arrays
#       Qvox_Account REF Antecedent;                         references
#       uint32 RequestStateChange([IN] uint16 RequestedState);   methods (names in the header only)
#   };
# Qualifier texts hold no ";" or "{}". Every class of the files goes into both outputs, in order.

cmake_minimum_required(VERSION 3.20)

set(qv_cim_types boolean char16 uint8 uint16 uint32 uint64 sint8 sint16 sint32 sint64 real32 real64
    string datetime)
set(qv_cmpi_boolean CMPI_boolean)
set(qv_cmpi_char16 CMPI_char16)
set(qv_cmpi_real32 CMPI_real32)
set(qv_cmpi_real64 CMPI_real64)
set(qv_cmpi_string CMPI_string)
set(qv_cmpi_datetime CMPI_dateTime)
set(qv_cmpi_ref CMPI_ref)
foreach(bits 8 16 32 64)
  set(qv_cmpi_uint${bits} CMPI_uint${bits})
  set(qv_cmpi_sint${bits} CMPI_sint${bits})
endforeach()

function(qv_fail file text)
  message(FATAL_ERROR "${file}: ${text}")
endfunction()

string(ASCII 1 sep)
set(json_classes "")
set(header_classes "")
foreach(mof IN LISTS MOF)
  file(READ "${mof}" text)
  # Brackets would group list elements; comments go first.
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  string(REGEX REPLACE "[\r\n\t]+" " " text "${text}")
  # Member ends stay inside one class's list element until the class is taken apart.
  string(REPLACE ";" "${sep}" text "${text}")
  string(REGEX MATCHALL "(<[^>]*>)? *class +[A-Za-z_][A-Za-z_0-9]*( *: *[A-Za-z_][A-Za-z_0-9]*)? *{[^}]*} *${sep}"
         classes "${text}")
  string(REGEX REPLACE "(<[^>]*>)? *class +[A-Za-z_][A-Za-z_0-9]*( *: *[A-Za-z_][A-Za-z_0-9]*)? *{[^}]*} *${sep}" ""
         rest "${text}")
  string(STRIP "${rest}" rest)
  if(NOT rest STREQUAL "" OR NOT classes)
    qv_fail("${mof}" "not a class declaration of the subset read here: '${rest}'")
  endif()
  foreach(class IN LISTS classes)
    string(REGEX MATCH "^(<[^>]*>)? *class +([A-Za-z_][A-Za-z_0-9]*)" head "${class}")
    set(qualifiers "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(provider "")
    if(qualifiers MATCHES "Provider *\\( *\"([^\"]*)\" *\\)")
      set(provider "${CMAKE_MATCH_1}")
    endif()
    string(REGEX MATCH "{([^}]*)}" body "${class}")
    string(REPLACE "${sep}" ";" body "${CMAKE_MATCH_1}")
    # One member a list element: the ";" of the body separate them.
    set(json_props "")
    set(header_members "")
    set(names "")
    foreach(member IN LISTS body)
      string(STRIP "${member}" member)
      if(member STREQUAL "")
        continue()
      endif()
      set(key false)
      if(member MATCHES "^<([^>]*)> *(.*)$")
        set(member_qualifiers "${CMAKE_MATCH_1}")
        set(member "${CMAKE_MATCH_2}")
        if(member_qualifiers MATCHES "(^|[ ,])[Kk]ey($|[ ,(])")
          set(key true)
        endif()
      endif()
      if(member MATCHES "^([A-Za-z_][A-Za-z_0-9]*) +([A-Za-z_][A-Za-z_0-9]*) *\\((.*)\\)$")
        # A method: its name for the provider; the host serves no method definitions.
        string(APPEND header_members "    static constexpr char const* Method_${CMAKE_MATCH_2} = \"${CMAKE_MATCH_2}\";\n")
        continue()
      endif()
      if(member MATCHES "^([A-Za-z_][A-Za-z_0-9]*) +REF +([A-Za-z_][A-Za-z_0-9]*)$")
        set(type ref)
        set(property "${CMAKE_MATCH_2}")
        set(array "")
      elseif(member MATCHES "^([A-Za-z_][A-Za-z_0-9]*) +([A-Za-z_][A-Za-z_0-9]*) *(<>)?$")
        string(TOLOWER "${CMAKE_MATCH_1}" type)
        set(property "${CMAKE_MATCH_2}")
        set(array "${CMAKE_MATCH_3}")
        if(NOT type IN_LIST qv_cim_types)
          qv_fail("${mof}" "class ${name}: unknown type '${CMAKE_MATCH_1}' of ${property}")
        endif()
      else()
        qv_fail("${mof}" "class ${name}: cannot read the member '${member}'")
      endif()
      set(cmpi "${qv_cmpi_${type}}")
      set(json_type "${type}")
      if(array)
        set(cmpi "${cmpi}A")
        set(json_type "${type}[]")
      endif()
      set(json_key "")
      if(key)
        set(json_key ", \"key\": true")
      endif()
      list(APPEND json_props "        { \"name\": \"${property}\", \"type\": \"${json_type}\"${json_key} }")
      string(APPEND header_members
             "    static constexpr ::RQ::Property<${cmpi}> ${property}{\"${property}\", ${key}};\n")
      list(APPEND names "\"${property}\"")
    endforeach()
    set(json_provider "")
    if(provider)
      set(json_provider ", \"provider\": \"${provider}\"")
    endif()
    list(JOIN json_props ",\n" json_props)
    list(APPEND json_classes
         "    { \"name\": \"${name}\"${json_provider},\n      \"properties\": [\n${json_props}\n      ] }")
    if(names)
      list(JOIN names ", " names)
      string(APPEND header_members "    // Every property, in declaration order.\n"
             "    static constexpr char const* PropertyNames[] = {${names}};\n")
    endif()
    string(APPEND header_classes
           "struct ${name} {\n    static constexpr char const* ClassName = \"${name}\";\n${header_members}};\n\n")
  endforeach()
endforeach()

list(JOIN json_classes ",\n" json_classes)
file(WRITE "${JSON}.new" "{\n  \"classes\": [\n${json_classes}\n  ]\n}\n")
string(MAKE_C_IDENTIFIER "${HEADER}" guard)
string(TOUPPER "QV_CLASSES_${guard}" guard)
string(REGEX REPLACE "^.*/" "" header_name "${HEADER}")
file(WRITE "${HEADER}.new"
     "// Made by the build from the classes' MOF declarations: change the .mof files, not this one.\n"
     "#ifndef ${guard}\n#define ${guard}\n\n#include <providercommon/ClassDeclaration.h>\n\n"
     "namespace RQ {\nnamespace Classes {\n\n${header_classes}} // namespace Classes\n} // namespace RQ\n\n#endif\n")
# Unchanged outputs keep their time, so that nothing depending on them is rebuilt.
foreach(out "${JSON}" "${HEADER}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${out}.new" "${out}")
  file(REMOVE "${out}.new")
endforeach()
