// The services object the framework hands to every functional plug-in: the framework's
// management interfaces, its control object, two version numbers and seven framework functions
// to which the services forward.
#ifndef IC_ICFORFP_H
#define IC_ICFORFP_H

#include <ic/AlertCallBack.h>
#include <ic/Alert.h>
#include <ic/Error.h>
#include <ic/Node.h>
#include <ic/Number.h>

#include <qv/export.h>

#include <list>
#include <ostream>
#include <string>

#if defined(FPSERVICES_BUILD)
#define FPSERVICES_API QV_DLL_EXPORT
#else
#define FPSERVICES_API QV_DLL_IMPORT
#endif

namespace IC {

class InstrumentationControl;
class ManagementInterface;

class FPSERVICES_API ICforFP {
public:
    typedef Error (*RegisterByNamesFunction)(AlertCallBack callBack, const std::list<std::string>& names,
                                             const void* context);
    typedef Error (*AlertFunction)(const std::list<Alert>& alerts);
    typedef Error (*MapNewNodeFunction)(Node* const& node);
    typedef Error (*RegisterBySensorFunction)(AlertCallBack callBack, Node::SensorType sensor, const void* context);

    // A placeholder: no MIs, both versions made from kind 0, the control object and the seven
    // functions null. Its services are not to be used until a full object is assigned to it.
    ICforFP();
    // Copies each argument into its member; the control object comes ninth.
    ICforFP(const std::list<ManagementInterface*>& mis, RegisterByNamesFunction registerByNames,
            RegisterByNamesFunction deRegisterByNames, AlertFunction throwAlertFunction,
            AlertFunction assertAlertFunction, const Number& interfaceVersion, const Number& moduleVersion,
            const MapNewNodeFunction& mapNewNodeFunction, InstrumentationControl* ic,
            RegisterBySensorFunction registerBySensor, RegisterBySensorFunction deRegisterBySensor);
    ICforFP(const ICforFP& other);
    ICforFP& operator=(const ICforFP& other);
    ~ICforFP();

    Error registerForAlerts(AlertCallBack callBack, const std::list<std::string>& names, const void* context);
    Error deRegisterForAlerts(AlertCallBack callBack, const std::list<std::string>& names, const void* context);
    Error registerForAlerts(AlertCallBack callBack, Node::SensorType sensor, const void* context);
    Error deRegisterForAlerts(AlertCallBack callBack, Node::SensorType sensor, const void* context);
    Error throwAlert(const std::list<Alert>& alerts);
    Error assertAlert(const std::list<Alert>& alerts);
    // Logs the node's address, then forwards.
    Error mapNewNode(Node* const& node);
    // Replaces out with a copy of the MI list; always a success.
    Error availableMis(std::list<ManagementInterface*>& out) const;
    InstrumentationControl* getIC() const;
    Number getInterfaceVersion() const;
    Number getModuleVersion() const;
    // "ICforFP ".
    operator std::string() const;

private:
    std::list<ManagementInterface*> mis;
    InstrumentationControl* ic;
    RegisterByNamesFunction registerByNames;
    RegisterByNamesFunction deRegisterByNames;
    AlertFunction throwAlertFunction;
    AlertFunction assertAlertFunction;
    Number interfaceVersion;
    Number moduleVersion;
    MapNewNodeFunction mapNewNodeFunction;
    RegisterBySensorFunction registerBySensor;
    RegisterBySensorFunction deRegisterBySensor;
};

// Writes the object's string form.
FPSERVICES_API std::ostream& operator<<(std::ostream& stream, const ICforFP& services);

} // namespace IC

#endif
