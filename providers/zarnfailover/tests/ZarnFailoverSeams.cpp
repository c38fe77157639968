// The seams the test build of the library offers its tests: the time the check's waits pass by,
// and a hook between a disable's flag and its stop of the check.
#include "../ZarnFailoverIndication.h"
#include "../ZarnFailoverThread.h"

#include <qv/export.h>

QV_C_EXPORT void ZarnFailoverAdapterProvider_UseSeams(RQ::ZarnFailoverAdapterComposite::CheckTime* time,
                                                      void (*beforeDisableStops)(void*), void* argument)
{
    RQ::ZarnFailoverAdapterComposite::useCheckTime(time);
    RQ::ZarnFailoverAdapterComposite::beforeDisableStopsTheCheck(beforeDisableStops, argument);
}
