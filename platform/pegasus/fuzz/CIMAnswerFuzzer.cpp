// Answers of a CIM server: the client's readers of CreateInstance and method responses either
// read a CIM-XML answer or throw CIMException (an ERROR answer) or CIMClientResponseException;
// nothing else leaves them. The answers' message ID is "1", the method's name "m".
#include "../src/CIMMessages.h"

#include <Pegasus/Client/CIMClient.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Pegasus;
    std::string const body(reinterpret_cast<const char*>(data), size);
    try {
        cimxml::readCreateInstanceResponse(body, "1");
    } catch (const CIMException&) {
    } catch (const CIMClientResponseException&) {
    }
    try {
        Array<CIMParamValue> out;
        cimxml::readInvokeMethodResponse(body, "1", CIMName("m"), out);
    } catch (const CIMException&) {
    } catch (const CIMClientResponseException&) {
    }
    return 0;
}
