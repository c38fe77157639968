// The methods of QvoRQ_RecordLog as another provider of the agent might serve them, for the
// record log provider's tests of forwarded methods:
//   ClearLog(Records: uint32) -> Records + 1000; out Cleared = the InstanceID key of the path
//   ClearLog(Refuse: true)    -> status CMPI_RC_ERR_ACCESS_DENIED
#include <cmpi/CmpiMacros.h>
#include <qv/export.h>

#include <cstring>

namespace {

const CMPIBroker* gBroker = nullptr;

CMPIStatus cleanup(CMPIMethodMI*, const CMPIContext*, CMPIBoolean)
{
    CMReturn(CMPI_RC_OK);
}

CMPIStatus invokeMethod(CMPIMethodMI*, const CMPIContext*, const CMPIResult* result, const CMPIObjectPath* path,
                        const char* method, const CMPIArgs* in, CMPIArgs* out)
{
    CMPIStatus status = cmpiStatus(CMPI_RC_OK);
    const CMPIData refuse = CMGetArg(in, "Refuse", nullptr);
    if (std::strcmp(method, "ClearLog") != 0 || (refuse.type == CMPI_boolean && refuse.value.boolean != 0)) {
        return cmpiStatusWithChars(gBroker, CMPI_RC_ERR_ACCESS_DENIED, "refused");
    }
    const CMPIData records = CMGetArg(in, "Records", &status);
    CMPIUint32 answer = 1000 + (records.type == CMPI_uint32 ? records.value.uint32 : 0);
    const CMPIData key = path->ft->getKey(path, "InstanceID", nullptr);
    if (key.type == CMPI_string && (key.state & CMPI_nullValue) == 0) {
        CMAddArg(out, "Cleared", &key.value.string, CMPI_string);
    }
    CMReturnData(result, &answer, CMPI_uint32);
    CMReturnDone(result);
    CMReturn(CMPI_RC_OK);
}

const CMPIMethodMIFT kMethodFT = {CMPIVersion200, CMPIVersion200, "methodUpstreamRecordLog", cleanup, invokeMethod};
CMPIMethodMI gMethodMI = {nullptr, &kMethodFT};

} // namespace

QV_C_EXPORT CMPIMethodMI* UpstreamRecordLog_Create_MethodMI(const CMPIBroker* broker, const CMPIContext*, CMPIStatus*)
{
    gBroker = broker;
    return &gMethodMI;
}
