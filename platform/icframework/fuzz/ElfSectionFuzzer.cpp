#include "ElfSection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view const image(reinterpret_cast<const char*>(data), size);
    if (const auto section = IC::detail::elfSection(image, ".qvversion")) {
        volatile std::size_t const length = section->size();
        (void)length;
    }
    // The load check, for the file's own size and for a file cut shorter than the bytes read.
    IC::detail::elfLoadProblem(image, size);
    IC::detail::elfLoadProblem(image, size / 2);
    return 0;
}
