#include "ElfSection.h"

#include <cstdint>

namespace IC {
namespace detail {
namespace {

class Reader {
public:
    Reader(std::string_view image, bool bigEndian) : image_(image), bigEndian_(bigEndian) {}

    // The unsigned number of width bytes at offset, or nothing past the end.
    std::optional<std::uint64_t> number(std::uint64_t offset, unsigned width) const
    {
        if (offset > image_.size() || image_.size() - offset < width) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned byteIndex = bigEndian_ ? i : width - 1 - i;
            value = (value << 8) | static_cast<unsigned char>(image_[offset + byteIndex]);
        }
        return value;
    }

    std::optional<std::string_view> range(std::uint64_t offset, std::uint64_t size) const
    {
        if (offset > image_.size() || image_.size() - offset < size) {
            return std::nullopt;
        }
        return image_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    }

private:
    std::string_view image_;
    bool bigEndian_;
};

// Where the fields lie in the two classes of file.
struct Layout {
    unsigned word;      // width of addresses and offsets
    unsigned shoff;     // e_shoff
    unsigned shentsize; // e_shentsize
    unsigned shnum;     // e_shnum
    unsigned shstrndx;  // e_shstrndx
    unsigned secOffset; // sh_offset within a section header
    unsigned secSize;   // sh_size within a section header
    unsigned minEntry;  // smallest valid section header
};

constexpr Layout elf32{4, 0x20, 0x2E, 0x30, 0x32, 0x10, 0x14, 0x28};
constexpr Layout elf64{8, 0x28, 0x3A, 0x3C, 0x3E, 0x18, 0x20, 0x40};
constexpr std::uint64_t sectionTypeNoBits = 8;

} // namespace

std::optional<std::string_view> elfSection(std::string_view image, std::string_view name)
{
    if (image.size() < 16 || image.substr(0, 4) != std::string_view("\x7f"
                                                                    "ELF",
                                                                    4)) {
        return std::nullopt;
    }
    const unsigned char fileClass = static_cast<unsigned char>(image[4]);
    const unsigned char encoding = static_cast<unsigned char>(image[5]);
    if ((fileClass != 1 && fileClass != 2) || (encoding != 1 && encoding != 2)) {
        return std::nullopt;
    }
    const Layout& at = fileClass == 1 ? elf32 : elf64;
    const Reader read(image, encoding == 2);

    const auto shoff = read.number(at.shoff, at.word);
    const auto entrySize = read.number(at.shentsize, 2);
    const auto count = read.number(at.shnum, 2);
    const auto namesIndex = read.number(at.shstrndx, 2);
    if (!shoff || !entrySize || !count || !namesIndex || *entrySize < at.minEntry || *namesIndex >= *count) {
        return std::nullopt;
    }
    // count and entrySize are below 65536, so the table size cannot overflow.
    if (!read.range(*shoff, *count * *entrySize)) {
        return std::nullopt;
    }
    const auto header = [&](std::uint64_t index) { return *shoff + index * *entrySize; };
    const auto contents = [&](std::uint64_t index) -> std::optional<std::string_view> {
        auto const type = read.number(header(index) + 4, 4);
        auto const offset = read.number(header(index) + at.secOffset, at.word);
        auto const size = read.number(header(index) + at.secSize, at.word);
        if (!type || !offset || !size || *type == sectionTypeNoBits) {
            return std::nullopt;
        }
        return read.range(*offset, *size);
    };

    const auto names = contents(*namesIndex);
    if (!names) {
        return std::nullopt;
    }
    for (std::uint64_t index = 0; index < *count; ++index) {
        const auto nameOffset = read.number(header(index), 4);
        if (!nameOffset || *nameOffset >= names->size()) {
            continue;
        }
        std::string_view const rest = names->substr(static_cast<std::size_t>(*nameOffset));
        std::size_t const end = rest.find('\0');
        if (end == std::string_view::npos || rest.substr(0, end) != name) {
            continue;
        }
        return contents(index);
    }
    return std::nullopt;
}

} // namespace detail
} // namespace IC
