// The indication instance of a failover, built through the broker.
#ifndef ZARNFAILOVER_ZARNFAILOVERINSTANCE_H
#define ZARNFAILOVER_ZARNFAILOVERINSTANCE_H

#include <cmpi/CmpiFunctions.h>

#include <string>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// The namespace the indication is delivered into.
extern const char* const IndicationNamespace;

// The indication of `className` with its seventeen properties (identifier, times, alerting
// element, message, system), made through `broker`; null when its path, the instance or the
// alerting element's path could not be made.
CMPIInstance* createZarnFailoverAdapterIndicationInstance(const CMPIBroker* broker, const std::string& className,
                                                          const std::string& elementType, const std::string& eventText,
                                                          const std::string& uuid);

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
