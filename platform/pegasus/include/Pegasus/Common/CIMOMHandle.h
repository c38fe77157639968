// The provider's handle on the CIM server. Only the class lookup is offered here; a handle
// that is not connected to a server answers CIM_ERR_NOT_SUPPORTED.
#ifndef PEGASUS_COMMON_CIMOMHANDLE_H
#define PEGASUS_COMMON_CIMOMHANDLE_H

#include <Pegasus/Common/CIMClass.h>

namespace Pegasus {

// Context of one request (identity, locales); empty in this form.
class PEGASUS_COMMON_API OperationContext {};

class PEGASUS_COMMON_API CIMOMHandle {
public:
    CIMOMHandle() = default;
    virtual ~CIMOMHandle();

    virtual CIMClass getClass(const OperationContext& context, const CIMNamespaceName& nameSpace,
                              const CIMName& className, Boolean localOnly, Boolean includeQualifiers,
                              Boolean includeClassOrigin, const CIMPropertyList& propertyList);
};

} // namespace Pegasus

#endif
