// Builds the Qvox_MgmtHwSystemIdentificationLight instances of one request by joining the light
// nodes with the QvoRQ_BlueLight instances read by up-call, and sets a light's alarm state.
#ifndef BLUELIGHT_BLUELIGHTOBJECTFACTORY_H
#define BLUELIGHT_BLUELIGHTOBJECTFACTORY_H

#include "BlueLight.h"

#include <cmpi/CmpiFunctions.h>

#include <string>
#include <vector>

namespace RQ {
namespace BlueLightComposite {

// The served class.
extern const char* const BlueLightClassName;

// Lives for one interface call: walks the tree on construction when the class name is the served
// class.
class BlueLightObjectFactory {
public:
    explicit BlueLightObjectFactory(const char* className);

    // Lights after a walk that read at least one and ended normally; else 0.
    unsigned lightCount() const { return lightCount_; }
    const BlueLights& lights() const { return lights_; }

    // Appends one instance per QvoRQ_BlueLight instance of "root/qvose" whose DeviceID is the
    // identifier of a light: 0 after the up-call was handled (its status, or the failure to make
    // it, in `status`), 1 for any other class.
    int getAllCompositeBlueLightCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                              const CMPIObjectPath* requestPath, const char* className,
                                              const char** properties, std::vector<CMPIInstance*>& instances,
                                              CMPIStatus* status) const;

private:
    unsigned lightCount_ = 0;
    BlueLights lights_;
};

// A new instance with its path, property filter, SystemCreationClassName and Urgency, or null when
// the broker could not make it.
CMPIInstance* makeBlueLightInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath,
                                    const BlueLightInfo& info, const char** properties, CMPIStatus* status);

// What the SetAlarmState worker found.
enum SetAlarmStateResult {
    AlarmStateWritten = 0,
    NoLightRead = 1, // no light node, or reading the tree failed
    NoLightWithDeviceID = 2,
    AlarmStateRefused = 3, // the light did not take the value
    NotRequestedAlarmState = 4,
    NoRequestedState = 5, // RequestedAlarmState missing, null or not a uint16
};

// Writes the requested state (argument RequestedAlarmState, uint16) to the light whose device
// identifier is deviceID, and to no other; a SetAlarmStateResult.
int executeMethod(std::string deviceID, const char* methodName, const CMPIArgs* in, CMPIArgs* out);

// The failure text of a result other than AlarmStateWritten.
const char* setAlarmStateFailureText(int result);

} // namespace BlueLightComposite
} // namespace RQ

#endif
