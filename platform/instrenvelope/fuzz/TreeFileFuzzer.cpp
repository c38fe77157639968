// Any text either reads as nodes or fails with TreeSourceError.
#include "../src/Tree.h"

#include <instrenvelope/Instrumentation.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    try {
        RQ::envelope::parseTree(std::string(reinterpret_cast<char const*>(data), size), "fuzz input");
    } catch (RQ::TreeSourceError const&) {
    }
    return 0;
}
