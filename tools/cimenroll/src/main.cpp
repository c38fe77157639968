#include "CIMEnrollCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    Pegasus::CIMEnrollCommand command;
    return Pegasus::runCimEnroll(command, argc, argv, std::cout, std::cerr);
}
