/*
 * Shared helpers of the service processor builders: tracing, failure statuses, creating paths and
 * filtered instances, and reading CMPI data as strings or integers. A failure is recorded only
 * into a status the caller gives, and the readers return an empty optional or null instead of
 * failing.
 */
#include "SpConfig.h"

#include <ktlogger/LogPair.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <limits>

namespace RQ {
namespace SPConfigComposite {

// The log component of every EntryTrace line.
std::string const SPConfigLogComponent = "Corvane.SPConfigProvider";

const char* const BmcSystemName = "BMC:-1";
// A null-terminated key list handed to setPropertyFilter, so these four keys stay on every served
// instance whatever properties are requested.
const char* ServedKeys[] = {"CreationClassName", "SystemCreationClassName", "Name", "SystemName", nullptr};
const char* const CreatePathFailedText = "Create CMPIObjectPath failed.";
const char* const CreateInstanceFailedText = "Create CMPIInstance failed.";

void EntryTrace::operator()(int line, const std::string& text) const
{
    // Text longer than TraceTextLimit is cut to that many characters and logged at detail level.
    KTLog::logPair(function_, file_, line, SPConfigLogComponent, TraceLevelDetail, text.substr(0, TraceTextLimit));
}

// With a null status, the failure is dropped silently.
void recordFailure(const CMPIBroker* broker, CMPIStatus* status, const char* text)
{
    if (status != nullptr) {
        *status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, text);
    }
}

CMPIObjectPath* newServedPath(const CMPIBroker* broker, const CMPIObjectPath* reference, const char* className,
                              CMPIStatus* status)
{
    // The namespace is read without a status, so a failure here is not reported on its own.
    std::string const nameSpace = textOf(reference->ft->getNameSpace(reference, nullptr));
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, nameSpace.c_str(), className, status);
    // An unusable path replaces the broker's status with the generic text.
    if (!isUsable(path)) {
        recordFailure(broker, status, CreatePathFailedText);
        return nullptr;
    }
    return path;
}

CMPIInstance* newServedInstance(const CMPIBroker* broker, const CMPIObjectPath* path, const char** properties,
                                CMPIStatus* status)
{
    CMPIInstance* instance = broker->eft->newInstance(broker, path, status);
    if (!isUsable(instance)) {
        recordFailure(broker, status, CreateInstanceFailedText);
        return nullptr;
    }
    // The filter is applied right after creation, before callers set any property.
    instance->ft->setPropertyFilter(instance, properties, ServedKeys);
    return instance;
}

std::optional<std::string> stringOf(const CMPIData& data)
{
    // A null value yields nothing, whatever its type.
    if ((data.state & CMPI_nullValue) != 0) {
        return std::nullopt;
    }
    // Both CMPI string and plain char data are accepted; any other type yields nothing.
    if (data.type == CMPI_string && data.value.string != nullptr) {
        const char* chars = data.value.string->ft->getCharPtr(data.value.string, nullptr);
        if (chars != nullptr) {
            return std::string(chars);
        }
    }
    if (data.type == CMPI_chars && data.value.chars != nullptr) {
        return std::string(data.value.chars);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> integerBitsOf(const CMPIData& data)
{
    if ((data.state & CMPI_nullValue) != 0) {
        return std::nullopt;
    }
    switch (data.type) {
    case CMPI_uint8: return data.value.uint8;
    case CMPI_uint16: return data.value.uint16;
    case CMPI_uint32: return data.value.uint32;
    case CMPI_uint64: return data.value.uint64;
    // Signed values are sign-extended through 64 bits, so sint8 -1 becomes all ones, and uint32Of
    // can still tell it is negative.
    case CMPI_sint8: return static_cast<std::uint64_t>(static_cast<std::int64_t>(data.value.sint8));
    case CMPI_sint16: return static_cast<std::uint64_t>(static_cast<std::int64_t>(data.value.sint16));
    case CMPI_sint32: return static_cast<std::uint64_t>(static_cast<std::int64_t>(data.value.sint32));
    case CMPI_sint64: return static_cast<std::uint64_t>(data.value.sint64);
    default: return std::nullopt;
    }
}

std::optional<std::uint32_t> uint32Of(const CMPIData& data)
{
    const std::optional<std::uint64_t> bits = integerBitsOf(data);
    // Example: sint32 -5 is rejected as negative, uint64 5000000000 is rejected as above the
    // uint32 range, and uint16 7 gives 7.
    const bool isSigned = (data.type & CMPI_SINT) == CMPI_SINT;
    if (!bits || (isSigned && static_cast<std::int64_t>(*bits) < 0) ||
        *bits > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*bits);
}

// Returns the key's own string; null when the Name key is null, not a string, or unusable.
CMPIString* nameKeyOf(const CMPIObjectPath* path, CMPIStatus* status)
{
    const CMPIData key = path->ft->getKey(path, "Name", status);
    if ((key.state & CMPI_nullValue) != 0 || key.type != CMPI_string || !isUsable(key.value.string)) {
        return nullptr;
    }
    return key.value.string;
}

} // namespace SPConfigComposite
} // namespace RQ
