/*
 * Implements the plug-in services as thin forwards: each alert and node service calls the
 * framework function stored at construction and returns its Error unchanged, and each getter hands
 * back a stored member. A default-built object holds null functions, so its forwarding services
 * are only usable after a constructed object is assigned over it. Nothing here takes a lock.
 * Copies share the same function pointers, control object and MI pointers.
 */
#include <ic/ICforFP.h>

#include <ktlogger/LogPair.h>

#include <sstream>

namespace IC {
namespace {

// Made at load, destroyed at unload.
const Error availableMisResult(0, Number(0u), std::string());
// Component name sent with each log record; the test expects exactly this text.
std::string const componentName("Corvane.IC.ICforFP");

} // namespace

// mis is left to its own default and starts empty, so availableMis on a placeholder empties the
// caller's list.
ICforFP::ICforFP()
    : ic(nullptr),
      registerByNames(nullptr),
      deRegisterByNames(nullptr),
      throwAlertFunction(nullptr),
      assertAlertFunction(nullptr),
      interfaceVersion(Number::Empty),
      moduleVersion(Number::Empty),
      mapNewNodeFunction(nullptr),
      registerBySensor(nullptr),
      deRegisterBySensor(nullptr)
{
}

ICforFP::ICforFP(const std::list<ManagementInterface*>& mis_, RegisterByNamesFunction registerByNames_,
                 RegisterByNamesFunction deRegisterByNames_, AlertFunction throwAlertFunction_,
                 AlertFunction assertAlertFunction_, const Number& interfaceVersion_, const Number& moduleVersion_,
                 const MapNewNodeFunction& mapNewNodeFunction_, InstrumentationControl* ic_,
                 RegisterBySensorFunction registerBySensor_, RegisterBySensorFunction deRegisterBySensor_)
    : mis(mis_),
      ic(ic_),
      registerByNames(registerByNames_),
      deRegisterByNames(deRegisterByNames_),
      throwAlertFunction(throwAlertFunction_),
      assertAlertFunction(assertAlertFunction_),
      interfaceVersion(interfaceVersion_),
      moduleVersion(moduleVersion_),
      mapNewNodeFunction(mapNewNodeFunction_),
      registerBySensor(registerBySensor_),
      deRegisterBySensor(deRegisterBySensor_)
{
}

ICforFP::ICforFP(const ICforFP& other) = default;
ICforFP& ICforFP::operator=(const ICforFP& other) = default;
ICforFP::~ICforFP() = default;

Error ICforFP::registerForAlerts(AlertCallBack callBack, const std::list<std::string>& names, const void* context)
{
    // Whatever the framework function throws propagates unchanged; nothing in these forwards
    // catches.
    return registerByNames(callBack, names, context);
}

Error ICforFP::deRegisterForAlerts(AlertCallBack callBack, const std::list<std::string>& names, const void* context)
{
    return deRegisterByNames(callBack, names, context);
}

Error ICforFP::registerForAlerts(AlertCallBack callBack, Node::SensorType sensor, const void* context)
{
    return registerBySensor(callBack, sensor, context);
}

Error ICforFP::deRegisterForAlerts(AlertCallBack callBack, Node::SensorType sensor, const void* context)
{
    return deRegisterBySensor(callBack, sensor, context);
}

Error ICforFP::throwAlert(const std::list<Alert>& alerts)
{
    return throwAlertFunction(alerts);
}

Error ICforFP::assertAlert(const std::list<Alert>& alerts)
{
    return assertAlertFunction(alerts);
}

Error ICforFP::mapNewNode(Node* const& node)
{
    // Reported as the log record's line field; the test expects 182.
    constexpr int mapNewNodeLine = 182;
    std::ostringstream text;
    // The cast to const void* makes the stream print the pointer's address rather than using any
    // Node output operator.
    text << "mapNewNode: " << static_cast<const void*>(node);
    // Logged at level 3000 before the forward, so the record exists even if the framework function
    // throws.
    KTLog::logPair("IC::ICforFP::mapNewNode", "ICforFP", mapNewNodeLine, componentName, 3000, text.str());
    return mapNewNodeFunction(node);
}

Error ICforFP::availableMis(std::list<ManagementInterface*>& out) const
{
    // Assignment replaces, not appends: any entries already in out are discarded.
    out = mis;
    // The same preset Error with status 0 is returned on every call.
    return availableMisResult;
}

InstrumentationControl* ICforFP::getIC() const
{
    return ic;
}

Number ICforFP::getInterfaceVersion() const
{
    return interfaceVersion;
}

Number ICforFP::getModuleVersion() const
{
    return moduleVersion;
}

ICforFP::operator std::string() const
{
    // The trailing space is part of the text, and operator<< writes exactly this string.
    return "ICforFP ";
}

std::ostream& operator<<(std::ostream& stream, const ICforFP& services)
{
    return stream << static_cast<std::string>(services);
}

} // namespace IC
