// Object-path text from outside: parsing never crashes, and what parses prints as text that
// parses to an equal path and prints the same again.
#include <Pegasus/Common/CIMObjectPath.h>
#include <Pegasus/Common/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Pegasus;
    const String text(reinterpret_cast<const char*>(data), static_cast<Uint32>(size));
    CIMObjectPath path;
    try {
        path.set(text);
    } catch (const Exception&) {
        return 0;
    }
    const String printed = path.toString();
    const CIMObjectPath again(printed);
    if (!(again == path) || !(again.toString() == printed)) {
        std::abort();
    }
    return 0;
}
