// Names of the CIM server's own classes that clients use.
#ifndef PEGASUS_COMMON_CONSTANTS_H
#define PEGASUS_COMMON_CONSTANTS_H

#include <Pegasus/Common/CIMName.h>

namespace Pegasus {

// Certificates trusted by the CIM server (its method addCertificate).
static const CIMName PEGASUS_CLASSNAME_CERTIFICATE("PG_SSLCertificate");
// Indication filters, CIM-XML indication handlers and subscriptions.
static const CIMName PEGASUS_CLASSNAME_INDFILTER("CIM_IndicationFilter");
static const CIMName PEGASUS_CLASSNAME_INDHANDLER_CIMXML("CIM_IndicationHandlerCIMXML");
static const CIMName PEGASUS_CLASSNAME_INDSUBSCRIPTION("CIM_IndicationSubscription");

} // namespace Pegasus

#endif
