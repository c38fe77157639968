#include "BlueLight.h"

#include <instrenvelope/Instrumentation.h>
#include <providercommon/Road.h>

#include <exception>

namespace RQ {
namespace BlueLightComposite {

std::string const BlueLightLogComponent = "Corvane.CompositeBlueLightProvider";
const char* const BlueLightTraceComponent = "CompositeBlueLightProvider";

namespace {

constexpr char kFile[] = "BlueLight";

// The walk's fixed log lines: entry, exit and the MESSAGE of a walk ended by an exception.
struct WalkLines : TraceLines {
    int exception;
};
constexpr WalkLines kWalkLines{{70, 127}, 122};

} // namespace

bool BlueLightInfo::setDeviceID(const std::string& deviceID)
{
    deviceID_ = deviceID;
    return true;
}

std::string deviceIdOf(const Instrumentation& cursor)
{
    return cursor.getNodeDescription() + ":" + cursor.convertPathToString(cursor.getPathToNode());
}

int getBlueLightInstances(BlueLights& lights)
{
    InnerTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::getBlueLightInstances", kWalkLines);
    try {
        Instrumentation cursor;
        cursor.selectNode(NodeLexicon::BlueLight);
        while (cursor) {
            std::string const deviceID = deviceIdOf(cursor);
            BlueLightInfo info;
            info.setDeviceID(deviceID);
            lights[deviceID] = info;
            ++cursor;
        }
    } catch (const std::exception&) {
        // The lights read before the failure stay in the map and are still joined.
        trace.message(kWalkLines.exception, "Exception Caught", TraceLevelFailure);
        trace.leaveUntraced();
        return 1;
    }
    return lights.empty() ? 1 : 0;
}

} // namespace BlueLightComposite
} // namespace RQ
