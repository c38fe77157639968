/*
 * Reads ELF images held in memory. elfSection finds a named section's bytes, and elfLoadProblem
 * checks that the program header table and every load segment lie within the file's size. Both
 * first ask elfForm for the class and byte order, then pick the matching table of field offsets.
 * They read through a Reader that returns nothing for any read past the image instead of reading
 * out of bounds.
 */
#include "ElfSection.h"

#include <cstdint>
#include <string>
#include <utility>

namespace IC {
namespace detail {
namespace {

class Reader {
public:
    Reader(std::string_view image, bool bigEndian) : image_(image), bigEndian_(bigEndian) {}

    // The unsigned number of width bytes at offset, or nothing past the end.
    std::optional<std::uint64_t> number(std::uint64_t offset, unsigned width) const
    {
        // Written as a subtraction so offset + width cannot wrap. An offset equal to the size
        // passes the first test and then fails unless width is 0.
        if (offset > image_.size() || image_.size() - offset < width) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            // Example: bytes 01 02 give 0x0102 in big-endian order and 0x0201 in little-endian
            // order, where the last byte is read first.
            const unsigned byteIndex = bigEndian_ ? i : width - 1 - i;
            value = (value << 8) | static_cast<unsigned char>(image_[offset + byteIndex]);
        }
        return value;
    }

    std::optional<std::string_view> range(std::uint64_t offset, std::uint64_t size) const
    {
        // Same wrap-free test as number; a size of 0 at the image's end yields an empty view.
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

// Where the program header fields lie in the two classes of file.
struct ProgramLayout {
    unsigned phoff;     // e_phoff
    unsigned phentsize; // e_phentsize
    unsigned phnum;     // e_phnum
    unsigned segOffset; // p_offset within a program header
    unsigned segSize;   // p_filesz within a program header
    unsigned minEntry;  // smallest valid program header
};

constexpr ProgramLayout program32{0x1C, 0x2A, 0x2C, 0x04, 0x10, 0x20};
constexpr ProgramLayout program64{0x20, 0x36, 0x38, 0x08, 0x20, 0x38};
constexpr std::uint64_t segmentTypeLoad = 1;

// The class and byte order of an ELF image; nothing when it is none.
std::optional<std::pair<bool, bool>> elfForm(std::string_view image)
{
    // Needs the 16-byte identification: the four magic bytes, then the class at byte 4 and the
    // byte order at byte 5.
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
    // first is true for 64-bit (class 2), second for big-endian (encoding 2).
    return std::make_pair(fileClass == 2, encoding == 2);
}

} // namespace

std::optional<std::string_view> elfSection(std::string_view image, std::string_view name)
{
    const auto form = elfForm(image);
    if (!form) {
        return std::nullopt;
    }
    const Layout& at = form->first ? elf64 : elf32;
    const Reader read(image, form->second);

    const auto shoff = read.number(at.shoff, at.word);
    const auto entrySize = read.number(at.shentsize, 2);
    const auto count = read.number(at.shnum, 2);
    const auto namesIndex = read.number(at.shstrndx, 2);
    // The string table index must name an existing header. Short entries are refused, so each
    // field read below stays inside its entry.
    if (!shoff || !entrySize || !count || !namesIndex || *entrySize < at.minEntry || *namesIndex >= *count) {
        return std::nullopt;
    }
    // count and entrySize are below 65536, so the table size cannot overflow.
    if (!read.range(*shoff, *count * *entrySize)) {
        return std::nullopt;
    }
    // Offset of header index. The range check above keeps every index below count inside the
    // image.
    const auto header = [&](std::uint64_t index) { return *shoff + index * *entrySize; };
    const auto contents = [&](std::uint64_t index) -> std::optional<std::string_view> {
        auto const type = read.number(header(index) + 4, 4);
        auto const offset = read.number(header(index) + at.secOffset, at.word);
        auto const size = read.number(header(index) + at.secSize, at.word);
        // A NOBITS section occupies no file bytes, so it yields nothing rather than unrelated
        // bytes at its offset.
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
        // The first four bytes of each header give the name's offset into the names section.
        const auto nameOffset = read.number(header(index), 4);
        if (!nameOffset || *nameOffset >= names->size()) {
            continue;
        }
        std::string_view const rest = names->substr(static_cast<std::size_t>(*nameOffset));
        std::size_t const end = rest.find('\0');
        // A name with no terminating NUL inside the names section is skipped. The first matching
        // header wins.
        if (end == std::string_view::npos || rest.substr(0, end) != name) {
            continue;
        }
        return contents(index);
    }
    return std::nullopt;
}

// head may be only the first bytes of the file, while fileSize is the whole file's size. Reads use
// head, and bounds use fileSize.
std::optional<std::string> elfLoadProblem(std::string_view head, std::uint64_t fileSize)
{
    const auto form = elfForm(head);
    if (!form) {
        return std::nullopt;
    }
    const ProgramLayout& at = form->first ? program64 : program32;
    const unsigned word = form->first ? 8 : 4;
    const Reader read(head, form->second);
    const auto phoff = read.number(at.phoff, word);
    const auto entrySize = read.number(at.phentsize, 2);
    const auto count = read.number(at.phnum, 2);
    if (!phoff || !entrySize || !count) {
        // elfForm needs only 16 bytes, so a head too short for these fields lands here.
        return std::string("the ELF header is truncated");
    }
    // With no program headers there is nothing to check.
    if (*count == 0) {
        return std::nullopt;
    }
    if (*entrySize < at.minEntry) {
        return "program headers of " + std::to_string(*entrySize) + " bytes are too short";
    }
    // count and entrySize are below 65536, so the table size cannot overflow.
    std::uint64_t const tableSize = *count * *entrySize;
    // The table is tested against the file's size before the head, so a truncated file is reported
    // as truncated rather than as a short head.
    if (*phoff > fileSize || fileSize - *phoff < tableSize) {
        return "the program header table runs past the end of the file (" + std::to_string(fileSize) + " bytes)";
    }
    if (!read.range(*phoff, tableSize)) {
        return "the program header table lies past the first " + std::to_string(head.size()) + " bytes";
    }
    // The range check and the minimum entry size ensure each of the three reads below finds its
    // bytes.
    for (std::uint64_t index = 0; index < *count; ++index) {
        std::uint64_t const header = *phoff + index * *entrySize;
        const auto type = read.number(header, 4);
        const auto offset = read.number(header + at.segOffset, word);
        const auto size = read.number(header + at.segSize, word);
        // Only load segments are checked. Example: fileSize 4096, offset 4000 and size 200 give
        // 4096 - 4000 = 96 < 200, so the segment is reported. The subtraction cannot wrap once
        // offset is at most fileSize.
        if (*type == segmentTypeLoad && (*offset > fileSize || fileSize - *offset < *size)) {
            return "load segment " + std::to_string(index) + " (" + std::to_string(*size) + " bytes at offset " +
                   std::to_string(*offset) + ") runs past the end of the file (" + std::to_string(fileSize) +
                   " bytes): the file is truncated";
        }
    }
    return std::nullopt;
}

} // namespace detail
} // namespace IC
