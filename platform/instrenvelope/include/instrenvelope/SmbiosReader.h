// Reads a raw SMBIOS table: the bare structure table (as the kernel's DMI table file holds it),
// or a dump that starts with an SMBIOS 2.x ("_SM_"), legacy ("_DMI_") or 3.x ("_SM3_") entry
// point whose table address is an offset into the same file.
#ifndef INSTRENVELOPE_SMBIOSREADER_H
#define INSTRENVELOPE_SMBIOSREADER_H

#include <instrenvelope/Api.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace RQ {
namespace Smbios {

struct Structure {
    unsigned type = 0;
    unsigned length = 0; // formatted length, header included
    unsigned handle = 0;
    std::size_t offset = 0;              // where the structure starts in the input
    std::vector<std::uint8_t> formatted; // the formatted area, header included (length bytes)
    std::vector<std::string> strings;    // the string set, in order
};

// The input is truncated or corrupt; what() names the source and the offset.
class INSTRENVELOPE_API FormatError : public std::runtime_error {
public:
    FormatError(const std::string& source, std::size_t offset, const std::string& problem);
    FormatError(const FormatError&) = default;
    FormatError& operator=(const FormatError&) = default;
    ~FormatError() override;
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// A table has at most this many structures that can be told apart: one per handle.
constexpr std::size_t maximumStructures = 65536;

// Every structure up to and including the end-of-table structure (type 127), or up to the end
// of the table; a table without a single structure is malformed. source names the input in
// error texts. Of structures that share a handle only the last is kept, in the place of the first,
// so the result holds at most maximumStructures structures whatever the table's length; every
// structure is still checked.
INSTRENVELOPE_API std::vector<Structure> readTable(const std::uint8_t* data, std::size_t size,
                                                   const std::string& source);

// The name of a structure type, such as "BIOS Information"; "OEM-specific Type" from 128 on.
INSTRENVELOPE_API std::string typeName(unsigned type);

} // namespace Smbios
} // namespace RQ

#endif
