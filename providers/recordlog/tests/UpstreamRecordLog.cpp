// The methods of QvoRQ_RecordLog as another provider of the agent might serve them, for the
// record log provider's tests of forwarded methods:
//   ClearLog(Records: uint32) -> Records + 1000; out Cleared = the InstanceID key of the path
//   Refuse()                  -> status CMPI_RC_ERR_ACCESS_DENIED
#include <cmpi/CmpiMacros.h>
#include <qv/export.h>

#include <cstring>

namespace {

CMPIBroker const* gBroker = nullptr;

CMPIStatus cleanup(CMPIMethodMI*, CMPIContext const*, CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

CMPIStatus invokeMethod(CMPIMethodMI*, CMPIContext const*, CMPIResult const* result, CMPIObjectPath const* path,
                        char const* method, CMPIArgs const* in, CMPIArgs* out)
{
    if (std::strcmp(method, "Refuse") == 0) {
        return cmpiStatusWithChars(gBroker, CMPI_RC_ERR_ACCESS_DENIED, "refused");
    }
    CMPIStatus status = cmpiStatus(CMPI_RC_OK);
    CMPIData const records = CMGetArg(in, "Records", &status);
    CMPIUint32 answer = 1000 + (records.type == CMPI_uint32 ? records.value.uint32 : 0);
    CMPIData const key = path->ft->getKey(path, "InstanceID", nullptr);
    if (key.type == CMPI_string && (key.state & CMPI_nullValue) == 0) {
        CMAddArg(out, "Cleared", &key.value.string, CMPI_string);
    }
    CMReturnData(result, &answer, CMPI_uint32);
    CMReturnDone(result);
    CMReturn(CMPI_RC_OK);
}

CMPIMethodMIFT const kMethodFT = {CMPIVersion200, CMPIVersion200, "methodUpstreamRecordLog", cleanup, invokeMethod};
CMPIMethodMI gMethodMI = {nullptr, &kMethodFT};

} // namespace

QV_C_EXPORT CMPIMethodMI* UpstreamRecordLog_Create_MethodMI(CMPIBroker const* broker, CMPIContext const*, CMPIStatus*)
{
    gBroker = broker;
    return &gMethodMI;
}
