// The function through which a plug-in or the framework receives alerts.
#ifndef IC_ALERTCALLBACK_H
#define IC_ALERTCALLBACK_H

#include <ic/Alert.h>
#include <ic/Error.h>

#include <list>

namespace IC {

// Called with the alerts and the context given when it was registered.
typedef Error (*AlertCallBack)(const std::list<Alert>& alerts, const void* context);

} // namespace IC

#endif
