/*
 * Serves four CIM classes for one request: Windows_RecordLog instances are built from the local
 * event logs through EventLogReader, while Windows_LogEntry, Windows_UseOfLog and
 * Windows_LogManagesRecord instances are copied from the QvoRQ_ instances that an up-call
 * enumerates in root/qvose. Each served class is described by a ServedClass record holding its
 * name, key list and traced builder name, and each up-call class by an UpCallClass record listing
 * the properties to copy. getAllRecordLogCMPIInstances picks the record matching the requested
 * class, and every instance comes from makeInstance on a path in the request's namespace with the
 * factory's host name before it is filled and appended to the caller's vector.
 */
#include "RecordLogObjectFactory.h"

#include "EventLogReader.h"

#include <cmpirecordlog/Classes.h>
#include <providercommon/ClassName.h>
#include <providercommon/Road.h>
#include <qv/win32.h>
#include <rqcommon/MapProperty.h>

namespace RQ {
namespace RecordLogComposite {

std::string const RecordLogLogComponent = "Corvane.RecordLogProvider";
const char* const RecordLogTraceComponent = "CompositeRecordLogProvider";

namespace {

using RecordLog = Classes::Windows_RecordLog;
using LogEntry = Classes::Windows_LogEntry;
using UseOfLog = Classes::Windows_UseOfLog;
using LogManagesRecord = Classes::Windows_LogManagesRecord;

constexpr char kFile[] = "RecordLogObjectFactory";
constexpr char kUpstreamNamespace[] = "root/qvose";
constexpr char kReturningText[] = "***Returning One RecorLog instance***";
constexpr char kNoInstanceText[] = "***No instance found***";

// One served class: its name, its keys (the property filter's key list) and its builder with the
// builder's fixed log lines.
struct ServedClass {
    const char* name;
    const char* const* keys;
    const char* builder;
    TraceLines lines;
};

// Each key list ends in nullptr, the terminator setPropertyFilter expects for its key array.
const char* const kRecordLogKeys[] = {RecordLog::InstanceID.name, nullptr};
const char* const kLogEntryKeys[] = {LogEntry::InstanceID.name, LogEntry::LogInstanceID.name, LogEntry::LogName.name,
                                     LogEntry::RecordID.name, nullptr};
const char* const kUseOfLogKeys[] = {UseOfLog::Antecedent.name, UseOfLog::Dependent.name, nullptr};
const char* const kLogManagesRecordKeys[] = {LogManagesRecord::Log.name, LogManagesRecord::Record.name, nullptr};

// The builder name and its pair of numbers are handed unchanged to InnerTrace by makeInstance.
const ServedClass kRecordLog{RecordLog::ClassName,
                             kRecordLogKeys,
                             "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxRecordLogInstance",
                             {329, 372}};
const ServedClass kLogEntry{LogEntry::ClassName,
                            kLogEntryKeys,
                            "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxLogEntryInstance",
                            {391, 436}};
const ServedClass kUseOfLog{UseOfLog::ClassName,
                            kUseOfLogKeys,
                            "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxUseOfLogInstance",
                            {455, 498}};
const ServedClass kLogManagesRecord{
    LogManagesRecord::ClassName,
    kLogManagesRecordKeys,
    "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxLogManagesRecordInstance",
    {517, 560}};

// A property copied from the upstream instance, as the kind of its declared type.
struct CopiedProperty {
    const char* name;
    DataType type;
};

template <CMPIType Type>
constexpr CopiedProperty copied(Property<Type> property)
{
    // Only these three CMPI types are accepted, so a property of any other type fails to compile
    // instead of being copied as the wrong kind.
    static_assert(Type == CMPI_string || Type == CMPI_dateTime || Type == CMPI_ref,
                  "copied as string, date-time or reference");
    // The kind is chosen at compile time from the template argument; a CMPI_ref property yields
    // DataTypeReference.
    return {property.name, Type == CMPI_string     ? DataTypeString
                           : Type == CMPI_dateTime ? DataTypeDateTime
                                                   : DataTypeReference};
}

// A class read from its QvoRQ_ counterpart by an up-call: the MESSAGEs around the up-call and the
// properties copied, in order.
struct UpCallClass {
    const ServedClass& served;
    const char* upstream;
    const char* beforeText;
    int beforeLine;
    const char* successText;
    int successLine;
    std::vector<CopiedProperty> copies;
};

// Each entry pairs a served class with its upstream class name and trace texts, and
// collectUpstream copies the listed properties in the order written. Windows_RecordLog has no
// entry because its instances come from EventLogReader.
const UpCallClass kUpCallClasses[] = {
    {kLogEntry,
     Classes::QvoRQ_LogEntry::ClassName,
     "Before CB call to CLASS_QVORQ_LOGENTRY",
     168,
     "CB call to CLASS_QVORQ_LOGENTRY SUCCESS",
     180,
     {copied(LogEntry::InstanceID), copied(LogEntry::LogInstanceID), copied(LogEntry::LogName),
      copied(LogEntry::RecordID), copied(LogEntry::RecordData), copied(LogEntry::RecordFormat),
      copied(LogEntry::ElementName), copied(LogEntry::CreationTimestamp)}},
    {kUseOfLog,
     Classes::QvoRQ_UseOfLog::ClassName,
     "Before CB call to CLASS_QVORQ_USEOFLOG",
     216,
     "CB call to CLASS_QVORQ_USEOFLOG SUCCESS",
     228,
     {copied(UseOfLog::Antecedent), copied(UseOfLog::Dependent)}},
    {kLogManagesRecord,
     Classes::QvoRQ_LogManagesRecord::ClassName,
     "Before CB call to CLASS_QVORQ_LOGMANAGESRECORD",
     258,
     "CB call to CLASS_QVORQ_LOGMANAGESRECORD SUCCESS",
     270,
     {copied(LogManagesRecord::Log), copied(LogManagesRecord::Record)}},
};

constexpr char kCollect[] = "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::getAllRecordLogCMPIInstances";
constexpr TraceLines kCollectLines{88, 304};
constexpr int kRecordLogBeforeLine = 101;
constexpr char kRecordLogBeforeText[] = "Before CB call to CLASS_QVORQ_RECORDLOG";

CMPIInstance* makeInstance(const ServedClass& served, const std::string& host, const CMPIBroker* broker,
                           const CMPIObjectPath* requestPath, const char** properties)
{
    InnerTrace trace(RecordLogLogComponent, kFile, served.builder, served.lines);
    // The namespace comes from the request path, so instances land in whichever namespace the
    // request named.
    std::string const nameSpace = textOf(requestPath->ft->getNameSpace(requestPath, nullptr));
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, nameSpace.c_str(), served.name, nullptr);
    // When the broker makes no path or instance the result is nullptr, and both callers then skip
    // that instance rather than failing the request.
    if (!isUsable(path)) {
        return nullptr;
    }
    // Besides the namespace, the factory's host name is set here and so appears in every returned
    // object path.
    path->ft->setNameSpace(path, nameSpace.c_str());
    path->ft->setHostname(path, host.c_str());
    CMPIInstance* instance = broker->eft->newInstance(broker, path, nullptr);
    if (!isUsable(instance)) {
        return nullptr;
    }
    // The const_cast only adapts the key array to the parameter type; the class's keys stay in the
    // filter whatever properties were requested.
    instance->ft->setPropertyFilter(instance, properties, const_cast<const char**>(served.keys));
    return instance;
}

// The properties of the reader's current log, each one its getter offers.
void setRecordLogProperties(const CMPIBroker* broker, const EventLogReader& reader, CMPIInstance* instance)
{
    // text and number are reused across getters, and each setProperty runs only when its getter
    // returns true, so the propertyNotAvailable calls, which return false, leave Caption,
    // Description, EnabledState and RequestedState unset.
    std::string text;
    std::uint16_t number = 0;
    if (reader.propertyNotAvailable(text)) {
        setProperty(instance, RecordLog::Caption, text);
    }
    if (reader.propertyNotAvailable(text)) {
        setProperty(instance, RecordLog::Description, text);
    }
    if (reader.getHealthState(number)) {
        setProperty(instance, RecordLog::HealthState, number);
    }
    if (reader.getInstanceID(text)) {
        setProperty(instance, RecordLog::InstanceID, text);
    }
    // ElementName and Name both receive the log name.
    if (reader.getLogName(text)) {
        setProperty(instance, RecordLog::ElementName, text);
    }
    if (reader.getLogName(text)) {
        setProperty(instance, RecordLog::Name, text);
    }
    if (reader.propertyNotAvailable(number)) {
        setProperty(instance, RecordLog::EnabledState, number);
    }
    if (reader.propertyNotAvailable(number)) {
        setProperty(instance, RecordLog::RequestedState, number);
    }
    if (reader.getOverwritePolicy(number)) {
        setProperty(instance, RecordLog::OverwritePolicy, number);
    }
    // records serves both counts: a false from getMaxNumberOfRecords leaves MaxNumberOfRecords
    // unset, and getCurrentNumberOfRecords then overwrites records.
    std::uint64_t records = 0;
    if (reader.getMaxNumberOfRecords(records)) {
        setProperty(instance, RecordLog::MaxNumberOfRecords, records);
    }
    if (reader.getCurrentNumberOfRecords(records)) {
        setProperty(instance, RecordLog::CurrentNumberOfRecords, records);
    }
    std::vector<std::uint16_t> statuses;
    // getOperationalStatus appends one value, so this array is set for every log.
    reader.getOperationalStatus(statuses);
    if (!statuses.empty()) {
        setArray(broker, instance, RecordLog::OperationalStatus, statuses, nullptr);
    }
}

// The instances of an up-call class: one per instance of its QvoRQ_ counterpart, with the
// properties copied. The up-call, the iteration and the copies report into `status`.
void collectUpstream(const UpCallClass& upCall, const std::string& host, const CMPIBroker* broker,
                     const CMPIContext* context, const CMPIObjectPath* requestPath, const char** properties,
                     std::vector<CMPIInstance*>& instances, CMPIStatus* status, const InnerTrace& trace)
{
    // The before text is traced whether or not the up-call succeeds.
    trace.message(upCall.beforeLine, upCall.beforeText);
    // status receives the broker's result of both calls; an unusable path skips the enumeration
    // and leaves found null.
    CMPIObjectPath* upstream = broker->eft->newObjectPath(broker, kUpstreamNamespace, upCall.upstream, status);
    CMPIEnumeration* found =
        isUsable(upstream) ? broker->bft->enumerateInstances(broker, context, upstream, nullptr, status) : nullptr;
    // When the up-call fails nothing is appended, status keeps the broker's error for the caller,
    // and the success text is not traced.
    if (!statusIsOk(status) || !isUsable(found)) {
        return;
    }
    trace.message(upCall.successLine, upCall.successText);
    // hasNext and getNext also write into status, so the caller sees the last broker result.
    while (found->ft->hasNext(found, status)) {
        const CMPIData element = found->ft->getNext(found, status);
        if (!statusIsOk(status)) {
            return; // the broker could not hand the element: its status is the request's
        }
        if (upCallInstance(element) == nullptr) {
            continue; // a null element carries nothing to copy
        }
        CMPIInstance* instance = makeInstance(upCall.served, host, broker, requestPath, properties);
        if (instance == nullptr) {
            continue;
        }
        // Each copy reads the named property from the upstream element and writes it into the new
        // instance as the listed kind, with mapProperty also reporting into status.
        for (const CopiedProperty& copy : upCall.copies) {
            mapProperty(element, instance, copy.name, copy.type, status);
        }
        instances.push_back(instance);
        brokerTrace(broker, CMPI_LEV_INFO, RecordLogTraceComponent, kReturningText);
    }
}

} // namespace

// The host name is read once per factory and shared by every instance it builds.
CompositeRecordLogObjectFactory::CompositeRecordLogObjectFactory() : dnsHostName_(getDnsHostName()) {}

std::string CompositeRecordLogObjectFactory::getDnsHostName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    // The return value is not checked; forcing the last byte to a terminator bounds the returned
    // text either way.
    GetComputerNameExA(ComputerNameDnsHostname, name, &size);
    name[sizeof name - 1] = '\0';
    return name;
}

bool CompositeRecordLogObjectFactory::isRecordLogClass(const std::string& className)
{
    return sameClassName(className, kRecordLog.name);
}

bool CompositeRecordLogObjectFactory::isAssociationClass(const std::string& className)
{
    return !sameClassName(className, kRecordLog.name) && !sameClassName(className, kLogEntry.name);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxRecordLogInstance(const CMPIBroker* broker,
                                                                          const CMPIObjectPath* requestPath,
                                                                          const char** properties, CMPIStatus*) const
{
    // The status argument is unused here and in the three builders below; failures show only as a
    // null result.
    return makeInstance(kRecordLog, dnsHostName_, broker, requestPath, properties);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxLogEntryInstance(const CMPIBroker* broker,
                                                                         const CMPIObjectPath* requestPath,
                                                                         const char** properties, CMPIStatus*) const
{
    return makeInstance(kLogEntry, dnsHostName_, broker, requestPath, properties);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxUseOfLogInstance(const CMPIBroker* broker,
                                                                         const CMPIObjectPath* requestPath,
                                                                         const char** properties, CMPIStatus*) const
{
    return makeInstance(kUseOfLog, dnsHostName_, broker, requestPath, properties);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxLogManagesRecordInstance(const CMPIBroker* broker,
                                                                                 const CMPIObjectPath* requestPath,
                                                                                 const char** properties,
                                                                                 CMPIStatus*) const
{
    return makeInstance(kLogManagesRecord, dnsHostName_, broker, requestPath, properties);
}

int CompositeRecordLogObjectFactory::getAllRecordLogCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                                                  const CMPIObjectPath* requestPath,
                                                                  const std::string& className, const char** properties,
                                                                  std::vector<CMPIInstance*>& instances,
                                                                  CMPIStatus* status) const
{
    // One trace covers the whole collection, and the up-call messages go through it.
    InnerTrace trace(RecordLogLogComponent, kFile, kCollect, kCollectLines);
    if (sameClassName(className, kRecordLog.name)) {
        trace.message(kRecordLogBeforeLine, kRecordLogBeforeText);
        // Constructing the reader can throw InstrumentationException, which leaves this function
        // with nothing appended.
        EventLogReader reader;
        // Each true nextLog leaves the reader on a log holding records; only closeCurrentLog moves
        // it on, since nextLog alone would return the same log again.
        while (reader.nextLog()) {
            CMPIInstance* instance = makeLinuxRecordLogInstance(broker, requestPath, properties, status);
            if (instance != nullptr) {
                setRecordLogProperties(broker, reader, instance);
                instances.push_back(instance);
                brokerTrace(broker, CMPI_LEV_INFO, RecordLogTraceComponent, kReturningText);
            }
            // A log whose instance could not be built is passed over, not examined again.
            reader.closeCurrentLog();
        }
        // 0 is returned even when no log qualified and nothing was appended.
        return 0;
    }
    // The first entry whose name matches handles the request; its up-call result stays in status
    // while the return is 0 either way.
    for (const UpCallClass& upCall : kUpCallClasses) {
        if (sameClassName(className, upCall.served.name)) {
            collectUpstream(upCall, dnsHostName_, broker, context, requestPath, properties, instances, status, trace);
            return 0;
        }
    }
    // Any other class name only traces a warning, and 1 tells the caller the class is not served.
    brokerTrace(broker, CMPI_LEV_WARNING, RecordLogTraceComponent, kNoInstanceText);
    return 1;
}

} // namespace RecordLogComposite
} // namespace RQ
