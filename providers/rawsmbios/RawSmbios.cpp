#include "RawSmbios.h"

#include <instrenvelope/Instrumentation.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/Trace.h>

#include <exception>
#include <iostream>
#include <utility>

namespace RQ {
namespace RawSmbiosComposite {

std::string const RawSmbiosLogComponent = "Corvane.CompositeRawSmbiosProvider";
char const* const RawSmbiosTraceComponent = "CompositeRawSmbiosProvider";

namespace {

constexpr char kFile[] = "RawSmbios";
constexpr char kWalk[] = "RQ::RawSmbiosComposite::getRawSmbiosInstances";

void readNumber(Instrumentation const& cursor, NodeLexicon::Properties id, char const* text, int line,
                RawSmbiosRecord& record, void (RawSmbiosRecord::*set)(unsigned))
{
    unsigned value = 0;
    if (cursor.getProperty(id, value)) {
        traceMessage(RawSmbiosLogComponent, kWalk, kFile, line, text);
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
    constexpr int kEnteringLine = 155;
    constexpr int kExitingLine = 265;
    traceEntering(RawSmbiosLogComponent, kWalk, kFile, kEnteringLine);
    try {
        Instrumentation cursor;
        cursor.selectNode(NodeLexicon::SmbiosTable);
        while (cursor) {
            RawSmbiosRecord record;
            record.setDescription(cursor.getNodeDescription());
            unsigned handle = 0;
            bool const hasHandle = cursor.getProperty(NodeLexicon::Handle, handle);
            if (hasHandle) {
                traceMessage(RawSmbiosLogComponent, kWalk, kFile, 189, "RAWSMBIOS: Handle");
                record.setHandle(handle);
            }
            readNumber(cursor, NodeLexicon::Type, "RAWSMBIOS: Type", 199, record, &RawSmbiosRecord::setType);
            readNumber(cursor, NodeLexicon::StructureLength, "RAWSMBIOS: StructureLength", 209, record,
                       &RawSmbiosRecord::setStructureLength);
            readNumber(cursor, NodeLexicon::NumberOfString, "RAWSMBIOS: NumberOfString", 219, record,
                       &RawSmbiosRecord::setNumberOfString);
            std::vector<std::string> strings;
            if (cursor.getProperty(NodeLexicon::StringTable, strings)) {
                traceMessage(RawSmbiosLogComponent, kWalk, kFile, 231, "RAWSMBIOS: StringTable");
                record.setStringTable(std::move(strings));
            }
            std::vector<unsigned> data;
            if (cursor.getProperty(NodeLexicon::DataTable, data)) {
                traceMessage(RawSmbiosLogComponent, kWalk, kFile, 243, "RAWSMBIOS: DataTable");
                record.setDataTable(std::move(data));
            }
            // A structure without a readable Handle cannot be named by a request: left out.
            if (hasHandle) {
                records[handle] = std::move(record);
            }
            ++cursor;
        }
    } catch (std::exception const& e) {
        std::cerr << e.what() << std::endl;
        failure = e.what();
        return 1;
    }
    traceExiting(RawSmbiosLogComponent, kWalk, kFile, kExitingLine);
    return 0;
}

} // namespace RawSmbiosComposite
} // namespace RQ
