// CIM-XML request messages (DSP0201) of the client's operations, and the reading of their
// responses.
#ifndef PEGASUS_SRC_CIMMESSAGES_H
#define PEGASUS_SRC_CIMMESSAGES_H

#include <Pegasus/Common/CIMInstance.h>
#include <Pegasus/Common/CIMParamValue.h>

#include <string>

namespace Pegasus {
namespace cimxml {

struct Request {
    std::string cimMethod; // the CIMMethod header
    std::string cimObject; // the CIMObject header, escaped
    std::string body;
};

Request createInstanceRequest(const std::string& messageId, const CIMNamespaceName& nameSpace,
                              const CIMInstance& newInstance);
Request invokeMethodRequest(const std::string& messageId, const CIMNamespaceName& nameSpace,
                            const CIMObjectPath& instanceName, const CIMName& methodName,
                            const Array<CIMParamValue>& inParameters);

// Each reader throws CIMException for an ERROR answer and CIMClientResponseException for a text
// that is not the response to the message of that ID and method.
CIMObjectPath readCreateInstanceResponse(const std::string& body, const std::string& messageId);
CIMValue readInvokeMethodResponse(const std::string& body, const std::string& messageId, const CIMName& methodName,
                                  Array<CIMParamValue>& outParameters);

} // namespace cimxml
} // namespace Pegasus

#endif
