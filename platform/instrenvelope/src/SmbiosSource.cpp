// SMBIOS structures as SmbiosTable nodes, and where the table comes from.
#include "Tree.h"

#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/SmbiosReader.h>

#include <qv/readfile.h>
#include <qv/win32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace RQ {
namespace envelope {
namespace {

// Larger than any SMBIOS table (3.x tables have 32-bit lengths, real ones a few KiB).
constexpr std::size_t maximumTableFile = 64u * 1024u * 1024u;

// An empty variable counts as unset, so setting it to nothing acts like not setting it.
const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Four upper-case hex digits: handle 0x1A gives "001A". The mask keeps the output within the
// 8-byte buffer.
std::string handleText(unsigned handle)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", handle & 0xFFFFu);
    return text;
}

// The firmware's own table, or nothing when this process cannot read it.
std::vector<std::uint8_t> machineTable(std::string& sourceName)
{
#if QV_WIN32_REAL
    // The 'RSMB' provider signature that GetSystemFirmwareTable takes for the raw SMBIOS table.
    DWORD const signature = ('R' << 24) | ('S' << 16) | ('M' << 8) | 'B';
    UINT const size = GetSystemFirmwareTable(signature, 0, nullptr, 0);
    // The first call only asks for the size. Eight bytes or fewer is a header with no table.
    if (size <= 8) {
        return {};
    }
    std::vector<std::uint8_t> raw(size);
    // If the second call returns a different size, the table is treated as unreadable.
    if (GetSystemFirmwareTable(signature, 0, raw.data(), size) != size) {
        return {};
    }
    // The firmware table carries an 8-byte header: calling method, versions, table length.
    std::uint32_t const length = static_cast<std::uint32_t>(raw[4]) | (static_cast<std::uint32_t>(raw[5]) << 8) |
                                 (static_cast<std::uint32_t>(raw[6]) << 16) |
                                 (static_cast<std::uint32_t>(raw[7]) << 24);
    // The header's table length is capped at the bytes actually returned, so a header claiming
    // more is cut short rather than overread.
    std::size_t const available = raw.size() - 8;
    sourceName = "firmware table RSMB";
    return std::vector<std::uint8_t>(raw.begin() + 8, raw.begin() + 8 + (length < available ? length : available));
#else
    const char* const file = "/sys/firmware/dmi/tables/DMI";
    std::string bytes;
    std::string reason;
    if (qv::readRegularFile(file, maximumTableFile, bytes, reason) != qv::ReadResult::Read) {
        // An unreadable sysfs file returns empty so that findSmbiosTable tries the fallback.
        return {};
    }
    sourceName = file;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
#endif
}

} // namespace

// Missing and unopenable files share one message. A refused read reports the reason given by
// qv::readRegularFile.
std::vector<std::uint8_t> readBinaryFile(const std::string& fileName)
{
    std::string bytes;
    std::string reason;
    // The table the setting names: a link there is followed to it.
    switch (qv::readRegularFile(fileName, maximumTableFile, bytes, reason, qv::Links::Followed)) {
    case qv::ReadResult::Read: return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    case qv::ReadResult::Missing:
    case qv::ReadResult::CannotOpen: throw TreeSourceError("SMBIOS table '" + fileName + "': cannot be opened");
    case qv::ReadResult::Refused: break;
    }
    throw TreeSourceError("SMBIOS table '" + fileName + "': " + reason);
}

// sourceName is set before the read, so errors and nodes name the table. With "none", the function
// returns empty and leaves sourceName untouched.
std::vector<std::uint8_t> findSmbiosTable(std::string& sourceName)
{
    if (const char* named = environment("QV_SMBIOS_TABLE")) {
        if (std::strcmp(named, "none") == 0) {
            return {};
        }
        sourceName = named;
        // A named file that cannot be read throws rather than falling back to the machine's table.
        return readBinaryFile(named);
    }
    std::vector<std::uint8_t> own = machineTable(sourceName);
    if (!own.empty()) {
        return own;
    }
    if (const char* fallback = environment("QV_SMBIOS_FALLBACK")) {
        sourceName = fallback;
        return readBinaryFile(fallback);
    }
    sourceName.clear();
    return {};
}

std::vector<NodeSpec> smbiosNodes(const std::vector<std::uint8_t>& table, const std::string& source)
{
    std::vector<Smbios::Structure> structures;
    try {
        structures = Smbios::readTable(table.data(), table.size(), source);
    } catch (const Smbios::FormatError& e) {
        // Format errors keep their text, including the hex offset, as a TreeSourceError.
        throw TreeSourceError(e.what());
    }
    std::vector<NodeSpec> nodes;
    nodes.reserve(structures.size());
    for (std::size_t i = 0; i < structures.size(); ++i) {
        Smbios::Structure& s = structures[i];
        NodeSpec node;
        // The index keeps paths apart where a table repeats a handle.
        node.path = "/Root/SmbiosData/SmbiosTable" + std::to_string(i) + "-" + handleText(s.handle);
        node.kind = NodeLexicon::NodeType::SmbiosTable;
        node.description = Smbios::typeName(s.type);
        node.status = 1;
        node.properties[NodeLexicon::Properties::Type] = s.type;
        node.properties[NodeLexicon::Properties::StructureLength] = s.length;
        node.properties[NodeLexicon::Properties::Handle] = s.handle;
        // Each byte of the formatted area, header included, becomes one unsigned element.
        node.properties[NodeLexicon::Properties::DataTable] =
            std::vector<unsigned>(s.formatted.begin(), s.formatted.end());
        // The strings are counted before the move below empties them.
        node.properties[NodeLexicon::Properties::NumberOfString] = static_cast<unsigned>(s.strings.size());
        node.properties[NodeLexicon::Properties::StringTable] = std::move(s.strings);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace envelope
} // namespace RQ
