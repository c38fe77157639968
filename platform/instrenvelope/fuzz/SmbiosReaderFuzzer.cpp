// Any input either reads as structures that lie inside it or fails with FormatError.
#include <instrenvelope/SmbiosReader.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    try {
        std::vector<RQ::Smbios::Structure> const structures = RQ::Smbios::readTable(data, size, "fuzz input");
        for (RQ::Smbios::Structure const& s : structures) {
            if (s.offset + s.length > size || s.formatted.size() != s.length || s.length < 4) {
                std::abort();
            }
        }
    } catch (RQ::Smbios::FormatError const&) {
    }
    return 0;
}
