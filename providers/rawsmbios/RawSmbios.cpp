#include "RawSmbios.h"

#include <instrenvelope/Instrumentation.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/Road.h>

#include <exception>
#include <utility>

namespace RQ {
namespace RawSmbiosComposite {

std::string const RawSmbiosLogComponent = "Corvane.CompositeRawSmbiosProvider";
const char* const RawSmbiosTraceComponent = "CompositeRawSmbiosProvider";

namespace {

constexpr char kFile[] = "RawSmbios";
constexpr char kWalk[] = "RQ::RawSmbiosComposite::getRawSmbiosInstances";

// The walk's fixed log lines: its entry and exit, and the MESSAGE of each property read.
struct WalkLines : TraceLines {
    int handle;
    int type;
    int structureLength;
    int numberOfString;
    int stringTable;
    int dataTable;
};
constexpr WalkLines kWalkLines{{155, 265}, 189, 199, 209, 219, 231, 243};

// The largest Handle of an SMBIOS structure (a 16-bit field).
constexpr unsigned kLargestHandle = 0xFFFF;

void readNumber(const Instrumentation& cursor, const InnerTrace& trace, NodeLexicon::Properties id, const char* text,
                int line, RawSmbiosRecord& record, void (RawSmbiosRecord::*set)(unsigned))
{
    unsigned value = 0;
    if (cursor.getProperty(id, value)) {
        trace.message(line, text);
        (record.*set)(value);
    }
}

} // namespace

std::string RawSmbiosRecord::getDescription() const
{
    return stripSpaces(description_);
}

int getRawSmbiosInstances(RawSmbiosRecords& records, std::string& failure)
{
    InnerTrace trace(RawSmbiosLogComponent, kFile, kWalk, kWalkLines);
    try {
        Instrumentation cursor;
        cursor.selectNode(NodeLexicon::SmbiosTable);
        while (cursor) {
            RawSmbiosRecord record;
            record.setDescription(cursor.getNodeDescription());
            unsigned handle = 0;
            const bool hasHandle = cursor.getProperty(NodeLexicon::Handle, handle);
            if (hasHandle) {
                trace.message(kWalkLines.handle, "RAWSMBIOS: Handle");
                record.setHandle(handle);
            }
            readNumber(cursor, trace, NodeLexicon::Type, "RAWSMBIOS: Type", kWalkLines.type, record,
                       &RawSmbiosRecord::setType);
            readNumber(cursor, trace, NodeLexicon::StructureLength, "RAWSMBIOS: StructureLength",
                       kWalkLines.structureLength, record, &RawSmbiosRecord::setStructureLength);
            readNumber(cursor, trace, NodeLexicon::NumberOfString, "RAWSMBIOS: NumberOfString",
                       kWalkLines.numberOfString, record, &RawSmbiosRecord::setNumberOfString);
            std::vector<std::string> strings;
            if (cursor.getProperty(NodeLexicon::StringTable, strings)) {
                trace.message(kWalkLines.stringTable, "RAWSMBIOS: StringTable");
                record.setStringTable(std::move(strings));
            }
            std::vector<unsigned> data;
            if (cursor.getProperty(NodeLexicon::DataTable, data)) {
                trace.message(kWalkLines.dataTable, "RAWSMBIOS: DataTable");
                record.setDataTable(std::move(data));
            }
            // A structure without a readable Handle, or with one no 16-bit field holds, cannot be
            // named by a request: left out.
            if (hasHandle && handle <= kLargestHandle) {
                records[handle] = std::move(record);
            }
            ++cursor;
        }
    } catch (const std::exception& e) {
        // The reason reaches the caller's status and log; nothing is written to the console.
        failure = e.what();
        trace.leaveUntraced();
        return 1;
    }
    return 0;
}

} // namespace RawSmbiosComposite
} // namespace RQ
