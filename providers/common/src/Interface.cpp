#include <providercommon/Interface.h>
#include <providercommon/Trace.h>

namespace RQ {

char const* const KeyMissingText = "At least one key should be passed";

CMPIStatus statusWithMessage(CMPIBroker const* broker, CMPIrc code, char const* text)
{
    CMPIStatus status{code, nullptr};
    if (broker != nullptr && broker->eft != nullptr && text != nullptr) {
        status.msg = broker->eft->newString(broker, text, nullptr);
    }
    return status;
}

bool requestHasKeys(CMPIObjectPath const* path)
{
    return path != nullptr && path->hdl != nullptr && path->ft->getKeyCount(path, nullptr) > 0;
}

CMPIStatus rejectKeylessRequest(CMPIBroker const* broker, char const* traceComponent, CMPILevel level,
                                CMPIResult const* result, std::function<void()> const& beforeDone)
{
    CMPIStatus const status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, KeyMissingText);
    brokerTrace(broker, level, traceComponent, KeyMissingText);
    if (beforeDone) {
        beforeDone();
    }
    if (result != nullptr && result->ft != nullptr) {
        result->ft->returnDone(result);
    }
    return status;
}

} // namespace RQ
