/*
 * Helpers for CMPI request handlers: building a status that carries an optional broker message,
 * testing whether an object path holds any key, and failing a keyless request.
 */
#include <providercommon/Interface.h>
#include <providercommon/Trace.h>

namespace RQ {

const char* const KeyMissingText = "At least one key should be passed";

CMPIStatus statusWithMessage(const CMPIBroker* broker, CMPIrc code, const char* text)
{
    CMPIStatus status{code, nullptr};
    if (broker != nullptr && broker->eft != nullptr && text != nullptr) {
        status.msg = broker->eft->newString(broker, text, nullptr);
    }
    return status;
}

bool requestHasKeys(const CMPIObjectPath* path)
{
    return path != nullptr && path->hdl != nullptr && path->ft->getKeyCount(path, nullptr) > 0;
}

// Returns a CMPI_RC_ERR_FAILED status carrying KeyMissingText and traces the same text. It then
// runs beforeDone, if one is given, and calls returnDone last, so beforeDone acts while the result
// is still open.
CMPIStatus rejectKeylessRequest(const CMPIBroker* broker, const char* traceComponent, CMPILevel level,
                                const CMPIResult* result, const std::function<void()>& beforeDone)
{
    const CMPIStatus status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, KeyMissingText);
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
