// The walk of the identification light nodes (kind 26): one BlueLightInfo per light, keyed by its
// device identifier.
#ifndef BLUELIGHT_BLUELIGHT_H
#define BLUELIGHT_BLUELIGHT_H

#include <map>
#include <string>

namespace RQ {

class Instrumentation;

namespace BlueLightComposite {

// The logger component of every log event of this library.
extern std::string const BlueLightLogComponent;
// The component of the broker traces of this library.
extern const char* const BlueLightTraceComponent;

// One light node.
class BlueLightInfo {
public:
    // Stores the device identifier; true when it was recorded.
    bool setDeviceID(const std::string& deviceID);
    const std::string& getDeviceID() const { return deviceID_; }

private:
    std::string deviceID_;
};

// Lights by their device identifier.
using BlueLights = std::map<std::string, BlueLightInfo>;

// The device identifier of the light node the cursor stands on: its description, ":", then the
// printable text of its path.
std::string deviceIdOf(const Instrumentation& cursor);

// Fills `lights` from the tree: 0 when at least one light node was read, 1 when there was none or
// an exception ended the walk (then `lights` keeps the lights read before it).
int getBlueLightInstances(BlueLights& lights);

} // namespace BlueLightComposite
} // namespace RQ

#endif
