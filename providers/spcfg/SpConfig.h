// What the providers of the service-processor configuration library share: their broker handles,
// the logger component, the lists the builders fill, and small readers and writers of CMPI values.
#ifndef SPCFG_SPCONFIG_H
#define SPCFG_SPCONFIG_H

#include <cmpi/CmpiFunctions.h>
#include <providercommon/Interface.h>
#include <providercommon/Road.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

RQ_DECLARE_PROVIDER(SPUserConfigProvider)
RQ_DECLARE_PROVIDER(SPAlertConfigProvider)
RQ_DECLARE_PROVIDER(MgmtHwMgmtServiceProvider)

namespace RQ {
namespace SPConfigComposite {

// The library's one logger component, "Corvane.SPConfigProvider".
extern std::string const SPConfigLogComponent;

// The traces of one interface entry: each text as it stands, one log pair at level 3000 with the
// entry's qualified name, its source unit and the line given, under the library's component.
class EntryTrace {
public:
    EntryTrace(const char* function, const char* file) : function_(function), file_(file) {}
    void operator()(int line, const std::string& text) const;

private:
    const char* function_;
    const char* file_;
};

// How a walk over the tree's nodes ended: every node visited, no node of the kind at all, stopped
// by its visitor, or ended by an exception.
enum class WalkEnd { Complete, NoNodes, Stopped, Threw };

// A builder's result for a walk: 0 when complete, else 1.
inline int builderResult(WalkEnd end)
{
    return end == WalkEnd::Complete ? 0 : 1;
}

// The lists a request's builders fill: broker-owned objects in a request-owned list.
using ObjectPathList = std::vector<CMPIObjectPath*>;
using InstanceList = std::vector<CMPIInstance*>;

// The system every served instance belongs to.
extern const char* const BmcSystemName;

// The four keys of every served class, which the property filter of an instance always keeps.
extern const char* ServedKeys[];

// The texts of the builders' broker failures.
extern const char* const CreatePathFailedText;
extern const char* const CreateInstanceFailedText;

// {1, text} into the status, when one is given.
void recordFailure(const CMPIBroker* broker, CMPIStatus* status, const char* text);

// A new object path of the class in the namespace of the reference path (no host, no keys), the
// status as its out-status; null (and {1, "Create CMPIObjectPath failed."} in the status) when the
// broker makes none.
CMPIObjectPath* newServedPath(const CMPIBroker* broker, const CMPIObjectPath* reference, const char* className,
                              CMPIStatus* status);
// A new instance of the path with the request's property list as its filter (the four keys always
// kept); null (and {1, "Create CMPIInstance failed."} in the status) when the broker makes none.
CMPIInstance* newServedInstance(const CMPIBroker* broker, const CMPIObjectPath* path, const char** properties,
                                CMPIStatus* status);

// The character text of a value that is a non-null string; nothing for any other value.
std::optional<std::string> stringOf(const CMPIData& data);
// The value of an integer of any CMPI integer type (signed ones sign-extended to 64 bits); nothing
// for a null value or another type.
std::optional<std::uint64_t> integerBitsOf(const CMPIData& data);
// An integer value within 0..4294967295 whatever its integer type; nothing for a negative or larger
// value, a null value or another type.
std::optional<std::uint32_t> uint32Of(const CMPIData& data);

// The Name key of a request path as a broker string (the status as its out-status); null when the
// path has no Name key that is a non-null string.
CMPIString* nameKeyOf(const CMPIObjectPath* path, CMPIStatus* status);

// The path of a served object: a class of this library (Class, from the class header) whose keys
// are CreationClassName, SystemCreationClassName, SystemName and Name, added in that order; null
// after a broker failure.
template <typename Class>
CMPIObjectPath* makeServedPath(const CMPIBroker* broker, const CMPIObjectPath* reference, const char* systemClass,
                               const std::string& name, CMPIStatus* status)
{
    CMPIObjectPath* path = newServedPath(broker, reference, Class::ClassName, status);
    if (path != nullptr) {
        addKey(path, Class::CreationClassName, Class::ClassName);
        addKey(path, Class::SystemCreationClassName, systemClass);
        addKey(path, Class::SystemName, BmcSystemName);
        addKey(path, Class::Name, name);
    }
    return path;
}

// The four key properties of a served instance, in the order the builders set them.
template <typename Class>
void setServedKeys(CMPIInstance* instance, const char* systemClass, const std::string& name)
{
    setProperty(instance, Class::CreationClassName, Class::ClassName);
    setProperty(instance, Class::SystemCreationClassName, systemClass);
    setProperty(instance, Class::Name, name);
    setProperty(instance, Class::SystemName, BmcSystemName);
}

// How a get by name fills the instance made for a path with the requested name.
enum class Filled { Yes, NotFound, Failed };

// Get by name over the paths built: an instance (with the request's property filter) for each path
// whose name key is the requested name, until fill(path, instance) fills one. Null when no path
// has the name, when the broker made no instance, or when fill failed; the instance made last,
// unfilled, when fill found nothing for any of them (the tree changed between the walks).
template <typename Fill>
CMPIInstance* instanceByName(const CMPIBroker* broker, const ObjectPathList& paths, Property<CMPI_string> nameKey,
                             const char** properties, CMPIStatus* status, const std::string& requested, Fill&& fill)
{
    CMPIInstance* instance = nullptr;
    for (CMPIObjectPath* path : paths) {
        if (stringOf(path->ft->getKey(path, nameKey.name, status)).value_or("") != requested) {
            continue;
        }
        instance = newServedInstance(broker, path, properties, status);
        if (instance == nullptr) {
            return nullptr;
        }
        switch (fill(path, instance)) {
        case Filled::Yes: return instance;
        case Filled::Failed: return nullptr;
        case Filled::NotFound: break;
        }
    }
    return instance;
}

inline void hand(const CMPIResult* result, CMPIObjectPath* path)
{
    result->ft->returnObjectPath(result, path);
}

inline void hand(const CMPIResult* result, CMPIInstance* instance)
{
    result->ft->returnInstance(result, instance);
}

// Enumerations: runs build(status, list) with a status that starts at success, hands every object
// of the list to the result in list order (also after a failure: what was made before it), signals
// completion and returns the status.
template <typename List, typename Build>
CMPIStatus handAll(const CMPIResult* result, Build&& build)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    List list;
    build(&status, list);
    for (auto* object : list) {
        hand(result, object);
    }
    result->ft->returnDone(result);
    return status;
}

// getInstance by the request's Name key: {1, noNameText} when the path has no Name key string,
// {1, noInstanceText} when get(status, name) finds no instance (nothing handed, no completion);
// else the instance and completion, and the status as the reads left it.
template <typename Get>
CMPIStatus handInstanceByName(const CMPIBroker* broker, const CMPIResult* result, const CMPIObjectPath* path,
                              const char* noNameText, const char* noInstanceText, Get&& get)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIString* name = nameKeyOf(path, &status);
    if (name == nullptr) {
        return statusWithMessage(broker, CMPI_RC_ERR_FAILED, noNameText);
    }
    CMPIInstance* instance = get(&status, name);
    if (instance == nullptr) {
        return statusWithMessage(broker, CMPI_RC_ERR_FAILED, noInstanceText);
    }
    result->ft->returnInstance(result, instance);
    result->ft->returnDone(result);
    return status;
}

} // namespace SPConfigComposite
} // namespace RQ

#endif
