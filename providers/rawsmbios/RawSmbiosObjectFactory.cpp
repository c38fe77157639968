#include "RawSmbiosObjectFactory.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/Trace.h>

#include <cstring>

namespace RQ {
namespace RawSmbiosComposite {

char const* const RawSmbiosClassName = "QvoLMR_RawSMBIOSTable";

namespace {

constexpr char kFile[] = "RawSmbiosObjectFactory";

bool isUsable(void const* object)
{
    // Every CMPI object starts with its handle.
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

bool requested(char const** properties, char const* name)
{
    if (properties == nullptr) {
        return true;
    }
    for (char const** p = properties; *p != nullptr; ++p) {
        if (std::strcmp(*p, name) == 0) {
            return true;
        }
    }
    return false;
}

void setText(CMPIInstance* instance, char const* name, std::string const& text)
{
    instance->ft->setProperty(instance, name, reinterpret_cast<CMPIValue const*>(text.c_str()), CMPI_chars);
}

void setNumber(CMPIInstance* instance, char const* name, std::uint16_t number)
{
    CMPIValue value;
    value.uint16 = number;
    instance->ft->setProperty(instance, name, &value, CMPI_uint16);
}

bool statusIsOk(CMPIStatus const* status)
{
    return status == nullptr || status->rc == CMPI_RC_OK;
}

} // namespace

RawSmbiosObjectFactory::RawSmbiosObjectFactory(char const* className)
{
    (void)className;
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::RawSmbiosObjectFactory::RawSmbiosObjectFactory";
    traceEntering(RawSmbiosLogComponent, kFunction, kFile, 52);
    if (getRawSmbiosInstances(records_, failureText_) == 0) {
        recordCount_ = static_cast<unsigned>(records_.size());
    } else {
        // Whatever the walk read before it failed is not served.
        walkFailed_ = true;
        records_.clear();
    }
    traceExiting(RawSmbiosLogComponent, kFunction, kFile, 59);
}

namespace {

// The namespace of a request path ("" when the broker gives none); the text belongs to the broker.
char const* nameSpaceOf(CMPIObjectPath const* requestPath)
{
    CMPIString* nameSpace = requestPath->ft->getNameSpace(requestPath, nullptr);
    return nameSpace != nullptr ? nameSpace->ft->getCharPtr(nameSpace, nullptr) : "";
}

// makeRawSmbiosInstance with the namespace of the request path and the system name, which stay the
// same for every instance of a request.
CMPIInstance* makeInstance(CMPIBroker const* broker, char const* ns, std::string const& systemName,
                           RawSmbiosRecord const& record, char const** properties, CMPIStatus* status)
{
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::makeRawSmbiosInstance";
    traceEntering(RawSmbiosLogComponent, kFunction, kFile, 178);
    CMPIInstance* instance = nullptr;
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, ns, RawSmbiosClassName, status);
    if (isUsable(path)) {
        path->ft->setNameSpace(path, ns);
        path->ft->setHostname(path, systemName.c_str());
        instance = broker->eft->newInstance(broker, path, status);
    }
    if (isUsable(instance)) {
        std::string const description = record.getDescription();
        for (char const* name : {"Caption", "ElementName", "SettingID", "Description"}) {
            if (requested(properties, name)) {
                setText(instance, name, description);
            }
        }
        if (requested(properties, "Handle")) {
            setNumber(instance, "Handle", record.getHandle());
        }
        if (requested(properties, "Type")) {
            setNumber(instance, "Type", record.getType());
        }
        if (requested(properties, "StructureLength")) {
            setNumber(instance, "StructureLength", record.getStructureLength());
        }
        if (requested(properties, "NumberOfString")) {
            setNumber(instance, "NumberOfString", record.getNumberOfString());
        }
        if (requested(properties, "StringTable")) {
            std::vector<std::string> const& strings = record.stringTable();
            CMPICount const count = static_cast<CMPICount>(strings.size());
            if (count != 0) {
                CMPIArray* array = broker->eft->newArray(broker, count, CMPI_string, status);
                if (!isUsable(array)) {
                    traceMessage(RawSmbiosLogComponent, kFunction, kFile, 333,
                                 "Create Array for Property StringTable failed.", TraceLevelFailure);
                    return instance;
                }
                for (CMPICount i = 0; i < count; ++i) {
                    CMPIValue element;
                    element.string = broker->eft->newString(broker, strings[i].c_str(), status);
                    if (statusIsOk(status)) {
                        array->ft->setElementAt(array, i, &element, CMPI_string);
                    }
                }
                CMPIValue value;
                value.array = array;
                instance->ft->setProperty(instance, "StringTable", &value, CMPI_stringA);
            }
        }
        if (requested(properties, "DataTable")) {
            std::vector<unsigned> const& data = record.dataTable();
            CMPICount const count = static_cast<CMPICount>(data.size());
            if (count != 0) {
                CMPIArray* array = broker->eft->newArray(broker, count, CMPI_uint8, status);
                if (!isUsable(array)) {
                    traceMessage(RawSmbiosLogComponent, kFunction, kFile, 375,
                                 "Create Array for Property DataTable failed.", TraceLevelFailure);
                    return instance;
                }
                for (CMPICount i = 0; i < count && statusIsOk(status); ++i) {
                    CMPIValue element;
                    element.uint8 = static_cast<CMPIUint8>(data[i] & 0xFFu);
                    array->ft->setElementAt(array, i, &element, CMPI_uint8);
                }
                CMPIValue value;
                value.array = array;
                instance->ft->setProperty(instance, "DataTable", &value, CMPI_uint8A);
            }
        }
    }
    traceExiting(RawSmbiosLogComponent, kFunction, kFile, 400);
    return instance;
}

} // namespace

CMPIInstance* makeRawSmbiosInstance(CMPIBroker const* broker, CMPIObjectPath const* requestPath,
                                    RawSmbiosRecord const& record, char const** properties, CMPIStatus* status)
{
    return makeInstance(broker, nameSpaceOf(requestPath), getSystemName(), record, properties, status);
}

int getAllCompositeRawSmbiosCMPIInstances(CMPIBroker const* broker, CMPIObjectPath const* requestPath,
                                          RawSmbiosRecords const& records, char const** properties,
                                          std::vector<CMPIInstance*>& instances, CMPIStatus* status)
{
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::getAllCompositeRawSmbiosCMPIInstances";
    traceEntering(RawSmbiosLogComponent, kFunction, kFile, 116);
    if (records.empty()) {
        brokerTrace(broker, CMPI_LEV_WARNING, RawSmbiosTraceComponent, "***No instance found***");
        return 1;
    }
    char const* const ns = nameSpaceOf(requestPath);
    std::string const systemName = getSystemName();
    for (auto const& entry : records) {
        instances.push_back(makeInstance(broker, ns, systemName, entry.second, properties, status));
    }
    traceExiting(RawSmbiosLogComponent, kFunction, kFile, 145);
    return 0;
}

} // namespace RawSmbiosComposite
} // namespace RQ
