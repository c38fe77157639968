// The indication instance of a failover, built through the broker.
#ifndef ZARNFAILOVER_ZARNFAILOVERINSTANCE_H
#define ZARNFAILOVER_ZARNFAILOVERINSTANCE_H

#include <cmpi/CmpiFunctions.h>

#include <string>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// The namespace the indication is delivered into.
extern char const* const IndicationNamespace;

// The indication of `className` with its seventeen properties (identifier, times, alerting
// element, message, system), made through `broker`; null when its path, the instance or the
// alerting element's path could not be made.
CMPIInstance* createZarnFailoverAdapterIndicationInstance(CMPIBroker const* broker, std::string const& className,
                                                          std::string const& elementType,
                                                          std::string const& eventText, std::string const& uuid);

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
