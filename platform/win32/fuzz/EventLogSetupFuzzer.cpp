// The event-log setup file parser on arbitrary input: a SetupError or a loaded registry, nothing
// else.
#include <qv/testing/EventLogStandin.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        qv::win32::loadSetupText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const qv::win32::SetupError&) {
    }
    return 0;
}
