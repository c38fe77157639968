// CIM-XML from outside (record data): reading never crashes, and an instance that is read is
// written and read back identical.
#include <Pegasus/Common/Exception.h>
#include <Pegasus/Common/XmlReader.h>
#include <Pegasus/Common/XmlWriter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Pegasus;
    CIMInstance instance;
    try {
        XmlParser parser(reinterpret_cast<const char*>(data), size);
        if (!XmlReader::getInstanceElement(parser, instance)) {
            return 0;
        }
    } catch (const Exception&) {
        return 0;
    }
    Buffer out;
    XmlWriter::appendInstanceElement(out, instance);
    XmlParser parser(out.getData(), out.size());
    CIMInstance again;
    if (!XmlReader::getInstanceElement(parser, again) || !again.identical(instance)) {
        std::abort();
    }
    return 0;
}
