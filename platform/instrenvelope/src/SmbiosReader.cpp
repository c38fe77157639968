/*
 * Parses a raw SMBIOS dump into a list of structures. readTable first has locateTable recognise a
 * 3.x, 2.x or legacy DMI entry point, verify its checksum and bound the structure table it points
 * to; input with no entry point is taken as a bare table. It then walks the table once with
 * readStructure only validating, keeping the last span seen for each handle. A second pass fills
 * one Structure per kept span. Each malformed field raises FormatError with the byte offset shown
 * in hex.
 */
#include <instrenvelope/SmbiosReader.h>

#include <cstring>

namespace RQ {
namespace Smbios {
namespace {

// Type of the end-of-table structure. readTable stops after it, and typeName names it.
constexpr unsigned endOfTable = 127;
constexpr std::size_t headerLength = 4;

// Upper-case hex padded to at least four digits: 0x1F gives "0x001F", and 0x12345 stays "0x12345".
std::string hex(std::size_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    while (out.size() < 4) {
        out.insert(out.begin(), '0');
    }
    return "0x" + out;
}

// Little-endian reads of 2, 4 or 8 bytes with no bounds check, so callers must check the size
// first.
unsigned word(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

std::uint32_t dword(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(word(p)) | (static_cast<std::uint32_t>(word(p + 2)) << 16);
}

std::uint64_t qword(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(dword(p)) | (static_cast<std::uint64_t>(dword(p + 4)) << 32);
}

bool startsWith(const std::uint8_t* data, std::size_t size, const char* anchor)
{
    std::size_t const n = std::strlen(anchor);
    return size >= n && std::memcmp(data, anchor, n) == 0;
}

// The checksum range must lie inside the input, and its bytes must sum to zero modulo 256. For
// example, bytes 0x10 and 0xF0 sum to 0x100, whose low byte is 0, so the check passes.
void checkSum(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t length,
              const std::string& source, const char* what)
{
    if (offset + length > size) {
        throw FormatError(source, offset,
                          std::string(what) + " of " + std::to_string(length) +
                              " bytes runs past the end of the input (" + std::to_string(size) + " bytes)");
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += data[offset + i];
    }
    if ((sum & 0xFF) != 0) {
        throw FormatError(source, offset, std::string(what) + " has a bad checksum");
    }
}

// Where the structure table lies in the input, and how long it may be at most.
struct TableSpan {
    std::size_t begin;
    std::size_t end;
};

// The table address is taken as an offset into the input, so a dump must hold the table at the
// position its entry point names.
TableSpan locateTable(const std::uint8_t* data, std::size_t size, const std::string& source)
{
    std::uint64_t address = 0;
    std::uint64_t length = 0;
    // 3.x entry: length byte at 6, 32-bit maximum table size at 12, 64-bit table address at 16.
    if (startsWith(data, size, "_SM3_")) {
        if (size < 24) {
            throw FormatError(source, 0, "SMBIOS 3.x entry point is truncated");
        }
        const unsigned epLength = data[6];
        if (epLength < 24) {
            throw FormatError(source, 6, "SMBIOS 3.x entry point length " + std::to_string(epLength) + " is below 24");
        }
        checkSum(data, size, 0, epLength, source, "SMBIOS 3.x entry point");
        length = dword(data + 12);
        address = qword(data + 16);
    } else if (startsWith(data, size, "_SM_")) {
        if (size < 31) {
            throw FormatError(source, 0, "SMBIOS 2.x entry point is truncated");
        }
        const unsigned epLength = data[5];
        if (epLength < 31) {
            throw FormatError(source, 5, "SMBIOS 2.x entry point length " + std::to_string(epLength) + " is below 31");
        }
        checkSum(data, size, 0, epLength, source, "SMBIOS 2.x entry point");
        if (std::memcmp(data + 16, "_DMI_", 5) != 0) {
            throw FormatError(source, 16, "SMBIOS 2.x entry point lacks its intermediate \"_DMI_\" anchor");
        }
        checkSum(data, size, 16, 15, source, "SMBIOS 2.x intermediate entry point");
        length = word(data + 22);
        address = dword(data + 24);
    } else if (startsWith(data, size, "_DMI_")) {
        // A bare legacy entry of 15 bytes, with the length at 6 and the address at 8.
        checkSum(data, size, 0, 15, source, "legacy DMI entry point");
        length = word(data + 6);
        address = dword(data + 8);
    } else {
        // No recognised anchor, so the whole input is read as the structure table.
        return TableSpan{0, size};
    }
    // address is tested before the subtraction so that size - address cannot wrap, and comparing
    // against it avoids overflowing address + length. Example: size 100, address 80, length 30
    // gives 30 > 20, so this throws.
    if (address > size || length > size - address) {
        // An address beyond the input is reported at offset 0, since it is no position in the
        // input.
        throw FormatError(source, static_cast<std::size_t>(address > size ? 0 : address),
                          "structure table at offset " + hex(static_cast<std::size_t>(address & 0xFFFFFFFF)) + " of " +
                              std::to_string(length) + " bytes lies outside the input (" + std::to_string(size) +
                              " bytes)");
    }
    return TableSpan{static_cast<std::size_t>(address), static_cast<std::size_t>(address + length)};
}

} // namespace

// offset_ keeps the numeric offset for callers, alongside the formatted message.
FormatError::FormatError(const std::string& source, std::size_t offset, const std::string& problem)
    : std::runtime_error("SMBIOS table '" + source + "', offset " + hex(offset) + ": " + problem), offset_(offset)
{
}

FormatError::~FormatError() = default;

namespace {

// Reads the structure at `at`: its header and formatted area, and the string set after it.
// Returns where the next structure starts. Fills `out` when given; without it only checks, so
// that structures which are not kept cost no memory.
std::size_t readStructure(const std::uint8_t* data, std::size_t at, std::size_t end, const std::string& source,
                          Structure* out)
{
    // end - at cannot wrap, because callers only pass at < end.
    if (end - at < headerLength) {
        throw FormatError(source, at, "structure header is truncated (" + std::to_string(end - at) + " bytes left)");
    }
    const unsigned type = data[at];
    const unsigned length = data[at + 1];
    const unsigned handle = word(data + at + 2);
    if (length < headerLength) {
        throw FormatError(source, at,
                          "structure of type " + std::to_string(type) + " has formatted length " +
                              std::to_string(length) + ", below 4");
    }
    // length comes from one byte, so it is at most 255.
    if (length > end - at) {
        throw FormatError(source, at,
                          "formatted area of " + std::to_string(length) + " bytes runs past the end of the table");
    }
    // Checking-only calls pass null and skip every copy.
    if (out != nullptr) {
        out->offset = at;
        out->type = type;
        out->length = length;
        out->handle = handle;
        out->formatted.assign(data + at, data + at + length);
    }
    // The string set: texts ended by NUL, the set ended by one more NUL; an empty set is two NULs.
    std::size_t p = at + length;
    // Two NULs straight after the formatted area mean an empty set. Without this check the loop
    // below would record the first NUL as one empty string.
    if (end - p >= 2 && data[p] == 0 && data[p + 1] == 0) {
        return p + 2;
    }
    // Each round reads one string up to its NUL, and a second NUL right after it ends the set. For
    // example, "ab\0c\0\0" yields "ab" and "c" and returns the offset just past the last NUL.
    while (p < end) {
        std::size_t const start = p;
        while (p < end && data[p] != 0) {
            ++p;
        }
        // Text that runs to the end of the table with no NUL falls through to the throw.
        if (p == end) {
            break;
        }
        if (out != nullptr) {
            out->strings.emplace_back(reinterpret_cast<const char*>(data + start), p - start);
        }
        ++p;
        if (p < end && data[p] == 0) {
            return p + 1;
        }
    }
    throw FormatError(source, at,
                      "string set of the structure with handle " + hex(handle) +
                          " is not ended before the end of the table");
}

} // namespace

std::vector<Structure> readTable(const std::uint8_t* data, std::size_t size, const std::string& source)
{
    // Null or empty input throws before any parsing.
    if (data == nullptr || size == 0) {
        throw FormatError(source, 0, "holds no structure");
    }
    const TableSpan span = locateTable(data, size, source);
    // Only an entry point announcing length 0 gives an empty span; a bare table spans the whole
    // non-empty input.
    if (span.begin == span.end) {
        throw FormatError(source, span.begin, "structure table holds no structure");
    }
    // A table has at most 65,536 handles: a structure whose handle came before takes the earlier
    // one's place, so that what is kept, and the work done for it, is bounded by the handles and
    // not by the length of the table.
    struct Kept {
        std::size_t at;
        std::size_t end;
    };
    std::vector<Kept> kept;
    // Indexed by the 16-bit handle, so it needs a slot for every value word() can return. -1 marks
    // a handle not yet seen.
    std::vector<std::int32_t> placeOf(maximumStructures, -1);
    std::size_t at = span.begin;
    while (at < span.end) {
        std::size_t const next = readStructure(data, at, span.end, source, nullptr);
        // The handle is read from the header that readStructure has just validated.
        std::int32_t& place = placeOf[word(data + at + 2)];
        if (place < 0) {
            place = static_cast<std::int32_t>(kept.size());
            kept.push_back({at, next});
        } else {
            // A repeated handle overwrites the earlier span in place, so the output follows first
            // appearance. For example, handles 1, 2, 1 keep two entries, and the first of them is
            // the third structure.
            kept[static_cast<std::size_t>(place)] = {at, next};
        }
        // The end-of-table structure is kept too, and anything after it is ignored. A table
        // without one ends at span.end.
        if (data[at] == endOfTable) {
            break;
        }
        at = next;
    }
    std::vector<Structure> out(kept.size());
    // The second pass bounds each read by the structure's own span, found in the first pass.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        readStructure(data, kept[i].at, kept[i].end, source, &out[i]);
    }
    return out;
}

// Types 0 to 46 are named by index in the table, and 126, 127 and 128 to 255 by value. Any other
// type, such as 47 or 300, gives "Unknown Type" followed by its number.
std::string typeName(unsigned type)
{
    static const char* const names[] = {
        "BIOS Information",
        "System Information",
        "Baseboard Information",
        "System Enclosure or Chassis",
        "Processor Information",
        "Memory Controller Information",
        "Memory Module Information",
        "Cache Information",
        "Port Connector Information",
        "System Slots",
        "On Board Devices Information",
        "OEM Strings",
        "System Configuration Options",
        "BIOS Language Information",
        "Group Associations",
        "System Event Log",
        "Physical Memory Array",
        "Memory Device",
        "32-Bit Memory Error Information",
        "Memory Array Mapped Address",
        "Memory Device Mapped Address",
        "Built-in Pointing Device",
        "Portable Battery",
        "System Reset",
        "Hardware Security",
        "System Power Controls",
        "Voltage Probe",
        "Cooling Device",
        "Temperature Probe",
        "Electrical Current Probe",
        "Out-of-band Remote Access",
        "Boot Integrity Services Entry Point",
        "System Boot Information",
        "64-Bit Memory Error Information",
        "Management Device",
        "Management Device Component",
        "Management Device Threshold Data",
        "Memory Channel",
        "IPMI Device Information",
        "System Power Supply",
        "Additional Information",
        "Onboard Devices Extended Information",
        "Management Controller Host Interface",
        "TPM Device",
        "Processor Additional Information",
        "Firmware Inventory Information",
        "String Property",
    };
    if (type < sizeof(names) / sizeof(names[0])) {
        return names[type];
    }
    if (type == 126) {
        return "Inactive";
    }
    if (type == endOfTable) {
        return "End Of Table";
    }
    if (type >= 128 && type <= 255) {
        return "OEM-specific Type";
    }
    return "Unknown Type " + std::to_string(type);
}

} // namespace Smbios
} // namespace RQ
