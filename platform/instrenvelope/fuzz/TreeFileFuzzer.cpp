// Any text either reads as nodes or fails with TreeSourceError.
#include "../src/Tree.h"

#include <instrenvelope/Instrumentation.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        RQ::envelope::parseTree(std::string(reinterpret_cast<const char*>(data), size), "fuzz input");
    } catch (const RQ::TreeSourceError&) {
    }
    return 0;
}
