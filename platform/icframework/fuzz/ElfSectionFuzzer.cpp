#include "ElfSection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const image(reinterpret_cast<char const*>(data), size);
    if (auto const section = IC::detail::elfSection(image, ".qvversion")) {
        volatile std::size_t const length = section->size();
        (void)length;
    }
    return 0;
}
