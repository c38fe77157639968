# Writes the CIM host's class file for the run command: the provider's class definitions with the
# sample QvoRQ_ instances as fixtures. Run as a script:
#   cmake -DCLASSES=classes.json -DFIXTURES=instances.json -DOUTPUT=out.json -P SampleClasses.cmake
file(READ "${CLASSES}" classes)
file(READ "${FIXTURES}" fixtures)
string(JSON instances GET "${fixtures}" instances)
string(JSON merged SET "${classes}" instances "${instances}")
file(WRITE "${OUTPUT}" "${merged}\n")
