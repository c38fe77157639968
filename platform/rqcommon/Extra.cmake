# The CMPI helpers of the library (mapProperty) use the CMPI declarations.
target_link_libraries(rqcommon PUBLIC cmpi)
