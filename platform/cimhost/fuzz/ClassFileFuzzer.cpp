// Class-definition files are outside input: any bytes give classes or a HostError, never a crash.
#include <cimhost/ClassRegistry.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    cimhost::ClassRegistry registry;
    std::vector<cimhost::InstanceData> fixtures;
    try {
        registry.loadText(text, "fuzz", fixtures);
    } catch (const cimhost::HostError&) {
    }
    // Key values given on the command line are typed by the classes just read.
    for (const cimhost::ClassDef* def : registry.all()) {
        for (const cimhost::PropertyDef& p : def->properties) {
            try {
                (void)registry.parseValue(def->name, p.name, text.substr(0, 32));
            } catch (const cimhost::HostError&) {
            }
        }
    }
    return 0;
}
