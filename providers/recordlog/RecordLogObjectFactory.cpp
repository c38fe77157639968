#include "RecordLogObjectFactory.h"

#include "EventLogReader.h"

#include <providercommon/Trace.h>
#include <qv/win32.h>
#include <rqcommon/MapProperty.h>

#include <cctype>

namespace RQ {
namespace RecordLogComposite {

std::string const RecordLogLogComponent = "Corvane.RecordLogProvider";
char const* const RecordLogTraceComponent = "CompositeRecordLogProvider";

namespace {

constexpr char kFile[] = "RecordLogObjectFactory";
constexpr char kUpstreamNamespace[] = "root/qvose";
constexpr char kReturningText[] = "***Returning One RecorLog instance***";
constexpr char kNoInstanceText[] = "***No instance found***";

bool isUsable(void const* object)
{
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

// Class names compare without regard to case.
bool sameName(std::string const& a, char const* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

char const* nameSpaceOf(CMPIObjectPath const* path)
{
    CMPIString* nameSpace = path->ft->getNameSpace(path, nullptr);
    char const* text = nameSpace != nullptr ? nameSpace->ft->getCharPtr(nameSpace, nullptr) : nullptr;
    return text != nullptr ? text : "";
}

// One served class: its name, its keys, and where its builder's traces sit.
struct ServedClass {
    char const* name;
    char const* const* keys;
    char const* builder;
    int enteringLine;
    int exitingLine;
};

char const* const kRecordLogKeys[] = {"InstanceID", nullptr};
char const* const kLogEntryKeys[] = {"InstanceID", "LogInstanceID", "LogName", "RecordID", nullptr};
char const* const kUseOfLogKeys[] = {"Antecedent", "Dependent", nullptr};
char const* const kLogManagesRecordKeys[] = {"Log", "Record", nullptr};

ServedClass const kRecordLog{"Windows_RecordLog", kRecordLogKeys,
                             "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxRecordLogInstance", 329,
                             372};
ServedClass const kLogEntry{"Windows_LogEntry", kLogEntryKeys,
                            "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxLogEntryInstance", 391,
                            436};
ServedClass const kUseOfLog{"Windows_UseOfLog", kUseOfLogKeys,
                            "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxUseOfLogInstance", 455,
                            498};
ServedClass const kLogManagesRecord{
    "Windows_LogManagesRecord", kLogManagesRecordKeys,
    "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxLogManagesRecordInstance", 517, 560};

// A class read from its QvoRQ_ counterpart by an up-call: the texts around the up-call and the
// properties copied, in order.
struct CopiedProperty {
    char const* name;
    DataType type;
};

struct UpCallClass {
    ServedClass const& served;
    char const* upstream;
    char const* beforeText;
    int beforeLine;
    char const* successText;
    int successLine;
    std::vector<CopiedProperty> copies;
};

UpCallClass const kUpCallClasses[] = {
    {kLogEntry, "QvoRQ_LogEntry", "Before CB call to CLASS_QVORQ_LOGENTRY", 168,
     "CB call to CLASS_QVORQ_LOGENTRY SUCCESS", 180,
     {{"InstanceID", DataTypeString},
      {"LogInstanceID", DataTypeString},
      {"LogName", DataTypeString},
      {"RecordID", DataTypeString},
      {"RecordData", DataTypeString},
      {"RecordFormat", DataTypeString},
      {"ElementName", DataTypeString},
      {"CreationTimestamp", DataTypeDateTime}}},
    {kUseOfLog, "QvoRQ_UseOfLog", "Before CB call to CLASS_QVORQ_USEOFLOG", 216,
     "CB call to CLASS_QVORQ_USEOFLOG SUCCESS", 228,
     {{"Antecedent", DataTypeReference}, {"Dependent", DataTypeReference}}},
    {kLogManagesRecord, "QvoRQ_LogManagesRecord", "Before CB call to CLASS_QVORQ_LOGMANAGESRECORD", 258,
     "CB call to CLASS_QVORQ_LOGMANAGESRECORD SUCCESS", 270,
     {{"Log", DataTypeReference}, {"Record", DataTypeReference}}},
};

constexpr char kCollect[] = "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::getAllRecordLogCMPIInstances";
constexpr int kCollectEnteringLine = 88;
constexpr int kCollectExitingLine = 304;
constexpr int kRecordLogBeforeLine = 101;
constexpr char kRecordLogBeforeText[] = "Before CB call to CLASS_QVORQ_RECORDLOG";

CMPIInstance* makeInstance(ServedClass const& served, std::string const& host, CMPIBroker const* broker,
                           CMPIObjectPath const* requestPath, char const** properties, CMPIStatus*)
{
    traceEntering(RecordLogLogComponent, served.builder, kFile, served.enteringLine);
    CMPIInstance* instance = nullptr;
    char const* const nameSpace = nameSpaceOf(requestPath);
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, nameSpace, served.name, nullptr);
    if (isUsable(path)) {
        path->ft->setNameSpace(path, nameSpace);
        path->ft->setHostname(path, host.c_str());
        instance = broker->eft->newInstance(broker, path, nullptr);
        if (isUsable(instance)) {
            instance->ft->setPropertyFilter(instance, properties, const_cast<char const**>(served.keys));
        } else {
            instance = nullptr;
        }
    }
    traceExiting(RecordLogLogComponent, served.builder, kFile, served.exitingLine);
    return instance;
}

void setUint16(CMPIInstance* instance, char const* name, std::uint16_t number)
{
    CMPIValue value;
    value.uint16 = number;
    instance->ft->setProperty(instance, name, &value, CMPI_uint16);
}

void setUint64(CMPIInstance* instance, char const* name, std::uint64_t number)
{
    CMPIValue value;
    value.uint64 = number;
    instance->ft->setProperty(instance, name, &value, CMPI_uint64);
}

void setText(CMPIInstance* instance, char const* name, std::string const& text)
{
    instance->ft->setProperty(instance, name, reinterpret_cast<CMPIValue const*>(text.c_str()), CMPI_chars);
}

// The properties of the reader's current log, each one its getter offers.
void setRecordLogProperties(CMPIBroker const* broker, EventLogReader const& reader, CMPIInstance* instance)
{
    std::string text;
    std::uint16_t number = 0;
    if (reader.propertyNotAvailable(text)) {
        setText(instance, "Caption", text);
    }
    if (reader.propertyNotAvailable(text)) {
        setText(instance, "Description", text);
    }
    if (reader.getHealthState(number)) {
        setUint16(instance, "HealthState", number);
    }
    if (reader.getInstanceID(text)) {
        setText(instance, "InstanceID", text);
    }
    if (reader.getLogName(text)) {
        setText(instance, "ElementName", text);
    }
    if (reader.getLogName(text)) {
        setText(instance, "Name", text);
    }
    if (reader.propertyNotAvailable(number)) {
        setUint16(instance, "EnabledState", number);
    }
    if (reader.propertyNotAvailable(number)) {
        setUint16(instance, "RequestedState", number);
    }
    if (reader.getOverwritePolicy(number)) {
        setUint16(instance, "OverwritePolicy", number);
    }
    std::uint64_t records = 0;
    if (reader.getMaxNumberOfRecords(records)) {
        setUint64(instance, "MaxNumberOfRecords", records);
    }
    if (reader.getCurrentNumberOfRecords(records)) {
        setUint64(instance, "CurrentNumberOfRecords", records);
    }
    std::vector<std::uint16_t> statuses;
    reader.getOperationalStatus(statuses);
    if (statuses.empty()) {
        return;
    }
    CMPIArray* array = broker->eft->newArray(broker, static_cast<CMPICount>(statuses.size()), CMPI_uint16, nullptr);
    if (!isUsable(array)) {
        return;
    }
    for (CMPICount i = 0; i < statuses.size(); ++i) {
        CMPIValue element;
        element.uint16 = statuses[i];
        if (array->ft->setElementAt(array, i, &element, CMPI_uint16).rc != CMPI_RC_OK) {
            break;
        }
    }
    CMPIValue value;
    value.array = array;
    instance->ft->setProperty(instance, "OperationalStatus", &value, CMPI_uint16A);
}

} // namespace

CompositeRecordLogObjectFactory::CompositeRecordLogObjectFactory() : dnsHostName_(getDnsHostName()) {}

std::string CompositeRecordLogObjectFactory::getDnsHostName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    GetComputerNameExA(ComputerNameDnsHostname, name, &size);
    name[sizeof name - 1] = '\0';
    return name;
}

bool CompositeRecordLogObjectFactory::isAssociationClass(std::string const& className)
{
    return !sameName(className, kRecordLog.name) && !sameName(className, kLogEntry.name);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxRecordLogInstance(CMPIBroker const* broker,
                                                                          CMPIObjectPath const* requestPath,
                                                                          char const** properties,
                                                                          CMPIStatus* status) const
{
    return makeInstance(kRecordLog, dnsHostName_, broker, requestPath, properties, status);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxLogEntryInstance(CMPIBroker const* broker,
                                                                         CMPIObjectPath const* requestPath,
                                                                         char const** properties,
                                                                         CMPIStatus* status) const
{
    return makeInstance(kLogEntry, dnsHostName_, broker, requestPath, properties, status);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxUseOfLogInstance(CMPIBroker const* broker,
                                                                         CMPIObjectPath const* requestPath,
                                                                         char const** properties,
                                                                         CMPIStatus* status) const
{
    return makeInstance(kUseOfLog, dnsHostName_, broker, requestPath, properties, status);
}

CMPIInstance* CompositeRecordLogObjectFactory::makeLinuxLogManagesRecordInstance(CMPIBroker const* broker,
                                                                                 CMPIObjectPath const* requestPath,
                                                                                 char const** properties,
                                                                                 CMPIStatus* status) const
{
    return makeInstance(kLogManagesRecord, dnsHostName_, broker, requestPath, properties, status);
}

int CompositeRecordLogObjectFactory::getAllRecordLogCMPIInstances(CMPIBroker const* broker, CMPIContext const* context,
                                                                  CMPIObjectPath const* requestPath,
                                                                  std::string const& className,
                                                                  char const** properties,
                                                                  std::vector<CMPIInstance*>& instances,
                                                                  CMPIStatus* status) const
{
    traceEntering(RecordLogLogComponent, kCollect, kFile, kCollectEnteringLine);
    if (sameName(className, kRecordLog.name)) {
        traceMessage(RecordLogLogComponent, kCollect, kFile, kRecordLogBeforeLine, kRecordLogBeforeText);
        EventLogReader reader;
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
        traceExiting(RecordLogLogComponent, kCollect, kFile, kCollectExitingLine);
        return 0;
    }
    for (UpCallClass const& upCall : kUpCallClasses) {
        if (!sameName(className, upCall.served.name)) {
            continue;
        }
        traceMessage(RecordLogLogComponent, kCollect, kFile, upCall.beforeLine, upCall.beforeText);
        CMPIObjectPath* upstream = broker->eft->newObjectPath(broker, kUpstreamNamespace, upCall.upstream, status);
        CMPIEnumeration* found = isUsable(upstream)
                                     ? broker->bft->enumerateInstances(broker, context, upstream, nullptr, status)
                                     : nullptr;
        if (status->rc == CMPI_RC_OK && isUsable(found)) {
            traceMessage(RecordLogLogComponent, kCollect, kFile, upCall.successLine, upCall.successText);
            while (found->ft->hasNext(found, status)) {
                CMPIData const element = found->ft->getNext(found, status);
                if (element.type != CMPI_instance || (element.state & CMPI_nullValue) != 0 ||
                    !isUsable(element.value.inst)) {
                    continue;  // a null element carries nothing to copy
                }
                CMPIInstance* instance =
                    makeInstance(upCall.served, dnsHostName_, broker, requestPath, properties, status);
                if (instance == nullptr) {
                    continue;
                }
                for (CopiedProperty const& copy : upCall.copies) {
                    mapProperty(element, instance, copy.name, copy.type, status);
                }
                instances.push_back(instance);
                brokerTrace(broker, CMPI_LEV_INFO, RecordLogTraceComponent, kReturningText);
            }
        }
        traceExiting(RecordLogLogComponent, kCollect, kFile, kCollectExitingLine);
        return 0;
    }
    brokerTrace(broker, CMPI_LEV_WARNING, RecordLogTraceComponent, kNoInstanceText);
    traceExiting(RecordLogLogComponent, kCollect, kFile, kCollectExitingLine);
    return 1;
}

} // namespace RecordLogComposite
} // namespace RQ
