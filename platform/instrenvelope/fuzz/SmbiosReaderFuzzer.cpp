// Any input either reads as structures that lie inside it or fails with FormatError.
#include <instrenvelope/SmbiosReader.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const std::vector<RQ::Smbios::Structure> structures = RQ::Smbios::readTable(data, size, "fuzz input");
        for (const RQ::Smbios::Structure& s : structures) {
            if (s.offset + s.length > size || s.formatted.size() != s.length || s.length < 4) {
                std::abort();
            }
        }
    } catch (const RQ::Smbios::FormatError&) {
    }
    return 0;
}
