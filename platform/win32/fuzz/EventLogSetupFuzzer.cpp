// The event-log setup file parser on arbitrary input: a SetupError or a loaded registry, nothing
// else.
#include <qv/testing/EventLogStandin.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    try {
        qv::win32::loadSetupText(std::string(reinterpret_cast<char const*>(data), size), "fuzz");
    } catch (qv::win32::SetupError const&) {
    }
    return 0;
}
