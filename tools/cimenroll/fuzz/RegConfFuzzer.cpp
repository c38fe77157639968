// The RegConfFile reader over any bytes: it returns true or false and never fails otherwise;
// a true result appends the same number of entries to each of the four lists.
#include "CIMEnrollCommand.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    Pegasus::Array<Pegasus::String> servers;
    Pegasus::Array<Pegasus::String> ports;
    Pegasus::Array<Pegasus::String> endpoints;
    Pegasus::Array<Pegasus::String> certificates;
    const bool ok = Pegasus::CIMEnrollCommand::readRegConf(in, out, servers, ports, endpoints, certificates);
    if (servers.size() != ports.size() || servers.size() != endpoints.size() || servers.size() != certificates.size() ||
        (!ok && servers.size() != 0) || (ok && !out.str().empty())) {
        std::abort();
    }
    return 0;
}
