#include "RawSmbiosObjectFactory.h"

#include <cmpirawsmbios/Classes.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/Road.h>

namespace RQ {
namespace RawSmbiosComposite {

const char* const RawSmbiosClassName = Classes::QvoLMR_RawSMBIOSTable::ClassName;

namespace {

using Served = Classes::QvoLMR_RawSMBIOSTable;

constexpr char kFile[] = "RawSmbiosObjectFactory";

// The fixed log lines of the factory's functions (RQ::TraceLines).
constexpr TraceLines kConstructorLines{52, 59};
constexpr TraceLines kAllInstancesLines{116, 145};
struct InstanceLines : TraceLines {
    int stringArrayFailed;
    int byteArrayFailed;
};
constexpr InstanceLines kInstanceLines{{178, 400}, 333, 375};

} // namespace

RawSmbiosObjectFactory::RawSmbiosObjectFactory(const char* className)
{
    (void)className;
    InnerTrace trace(RawSmbiosLogComponent, kFile,
                     "RQ::RawSmbiosComposite::RawSmbiosObjectFactory::RawSmbiosObjectFactory", kConstructorLines);
    if (getRawSmbiosInstances(records_, failureText_) == 0) {
        recordCount_ = static_cast<unsigned>(records_.size());
    } else {
        // Whatever the walk read before it failed is not served.
        walkFailed_ = true;
        records_.clear();
    }
}

namespace {

// The namespace of a request path ("" when the broker gives none); the text belongs to the broker.
const char* nameSpaceOf(const CMPIObjectPath* requestPath)
{
    CMPIString* nameSpace = requestPath->ft->getNameSpace(requestPath, nullptr);
    return nameSpace != nullptr ? nameSpace->ft->getCharPtr(nameSpace, nullptr) : "";
}

// makeRawSmbiosInstance with the namespace of the request path and the system name, which stay the
// same for every instance of a request.
CMPIInstance* makeInstance(const CMPIBroker* broker, const char* ns, const std::string& systemName,
                           const RawSmbiosRecord& record, const char** properties, CMPIStatus* status)
{
    InnerTrace trace(RawSmbiosLogComponent, kFile, "RQ::RawSmbiosComposite::makeRawSmbiosInstance", kInstanceLines);
    CMPIInstance* instance = nullptr;
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, ns, Served::ClassName, status);
    if (isUsable(path)) {
        path->ft->setNameSpace(path, ns);
        path->ft->setHostname(path, systemName.c_str());
        instance = broker->eft->newInstance(broker, path, status);
    }
    if (!isUsable(instance)) {
        return instance;
    }
    // A key is set whatever the property list asks: without it the instance has no name.
    const auto wanted = [&](const auto& property) {
        return property.key || propertyRequested(properties, property.name);
    };
    std::string const description = record.getDescription();
    for (const auto& property : {Served::Caption, Served::ElementName, Served::SettingID, Served::Description}) {
        if (wanted(property)) {
            setProperty(instance, property, description);
        }
    }
    if (wanted(Served::Handle)) {
        setProperty(instance, Served::Handle, record.getHandle());
    }
    if (wanted(Served::Type)) {
        setProperty(instance, Served::Type, record.getType());
    }
    if (wanted(Served::StructureLength)) {
        setProperty(instance, Served::StructureLength, record.getStructureLength());
    }
    if (wanted(Served::NumberOfString)) {
        setProperty(instance, Served::NumberOfString, record.getNumberOfString());
    }
    // An empty table leaves its property unset; when the broker makes no array the instance goes
    // back as built so far, without the exit trace.
    const auto arraySet = [&](const auto& property, const auto& values, int failureLine, const char* failureText) {
        if (!wanted(property) || values.empty() || setArray(broker, instance, property, values, status)) {
            return true;
        }
        trace.message(failureLine, failureText, TraceLevelFailure);
        trace.leaveUntraced();
        return false;
    };
    if (arraySet(Served::StringTable, record.stringTable(), kInstanceLines.stringArrayFailed,
                 "Create Array for Property StringTable failed.")) {
        arraySet(Served::DataTable, record.dataTable(), kInstanceLines.byteArrayFailed,
                 "Create Array for Property DataTable failed.");
    }
    return instance;
}

} // namespace

CMPIInstance* makeRawSmbiosInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                    const RawSmbiosRecord& record, const char** properties, CMPIStatus* status)
{
    return makeInstance(broker, nameSpaceOf(requestPath), getSystemName(), record, properties, status);
}

int getAllCompositeRawSmbiosCMPIInstances(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                          const RawSmbiosRecords& records, const char** properties,
                                          std::vector<CMPIInstance*>& instances, CMPIStatus* status)
{
    InnerTrace trace(RawSmbiosLogComponent, kFile, "RQ::RawSmbiosComposite::getAllCompositeRawSmbiosCMPIInstances",
                     kAllInstancesLines);
    if (records.empty()) {
        brokerTrace(broker, CMPI_LEV_WARNING, RawSmbiosTraceComponent, "***No instance found***");
        trace.leaveUntraced();
        return 1;
    }
    const char* const ns = nameSpaceOf(requestPath);
    std::string const systemName = getSystemName();
    for (const auto& entry : records) {
        instances.push_back(makeInstance(broker, ns, systemName, entry.second, properties, status));
    }
    return 0;
}

} // namespace RawSmbiosComposite
} // namespace RQ
