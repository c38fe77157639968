// The CIM host: a small stand-in for a CIM server with a CMPI 2.0 broker.
//
// It loads provider libraries by path, calls their <Provider>_Create_<Kind>MI factory exports,
// answers requests by driving the providers' interface tables and implements the broker services
// the providers call back (object factories, up-calls to other providers or fixture instances,
// thread registration, indication delivery, traces). Objects that the broker hands out live until
// the request that made them ends.
#ifndef CIMHOST_CIMHOST_H
#define CIMHOST_CIMHOST_H

#include <cimhost/ClassRegistry.h>
#include <cimhost/Value.h>
#include <cmpi/CmpiFunctions.h>

#include <memory>
#include <string>
#include <vector>

namespace cimhost {

namespace detail {
class HostImpl;
}
namespace testing {
class HostProbe;
}

// What one request gave back: the provider's status and everything it handed to the result.
struct Response {
    enum class Item { Instance, ObjectPath, Data, Done, Error };

    CMPIrc rc = CMPI_RC_OK;
    std::string message;
    bool hasMessage = false;
    std::vector<InstanceData> instances;
    std::vector<ObjectPathData> names;
    std::vector<Value> data;
    std::vector<NamedValue> outArgs; // invoke-method only
    std::vector<Item> sequence;      // every result call in order
    unsigned doneCount = 0;
    unsigned afterDone = 0; // results handed after returnDone

    bool ok() const { return rc == CMPI_RC_OK; }
};

// Interface kinds a provider library may export factories for.
enum class MIKind { Instance, Method, Association, Property, Indication };

// The CMPI name of a status code ("CMPI_RC_ERR_FAILED").
std::string statusName(CMPIrc rc);

class CimHost {
public:
    CimHost();
    ~CimHost();
    CimHost(const CimHost&) = delete;
    CimHost& operator=(const CimHost&) = delete;

    ClassRegistry& classes();
    // Loads a class-definition file (see ClassRegistry.h) and its fixture instances.
    void loadClasses(const std::string& path);
    void addFixture(InstanceData instance);

    // Loads the library at `libraryPath` and calls every <providerName>_Create_<Kind>MI it exports.
    // Throws HostError when the library cannot be loaded or exports none of them, or when a
    // factory returns no interface.
    void loadProvider(const std::string& providerName, const std::string& libraryPath);
    bool hasInterface(const std::string& providerName, MIKind kind) const;
    // Makes `providerName` the provider of `className` (besides the class file's "provider").
    void serveClass(const std::string& className, const std::string& providerName);

    // The broker passed to providers; tests may call its services directly.
    const CMPIBroker* broker() const;
    // When on, every broker trace is also written to the standard error stream.
    void echoTraces(bool on);

    // Requests. `path` names the class (and namespace); getInstance, invokeMethod and the
    // association requests also take its keys.
    Response enumerateInstances(const ObjectPathData& path, const PropertyList& properties = {});
    Response enumerateInstanceNames(const ObjectPathData& path);
    Response getInstance(const ObjectPathData& path, const PropertyList& properties = {});
    // get-instance as a CIM server answers it to a client (and to up-calls): a path naming a key
    // its class does not declare, or one for which the provider succeeds without handing back an
    // instance, is CMPI_RC_ERR_NOT_FOUND. getInstance reports what the provider itself did.
    Response answerGetInstance(const ObjectPathData& path, const PropertyList& properties = {});
    Response invokeMethod(const ObjectPathData& path, const std::string& method, const std::vector<NamedValue>& in);
    // Hands `instance` (its properties as the client set them) to the provider's modifyInstance.
    Response modifyInstance(const ObjectPathData& path, const InstanceData& instance,
                            const PropertyList& properties = {});
    Response associators(const ObjectPathData& path, const std::string& assocClass, const std::string& resultClass,
                         const std::string& role, const std::string& resultRole, const PropertyList& properties = {});
    Response associatorNames(const ObjectPathData& path, const std::string& assocClass, const std::string& resultClass,
                             const std::string& role, const std::string& resultRole);
    Response references(const ObjectPathData& path, const std::string& resultClass, const std::string& role,
                        const PropertyList& properties = {});
    Response referenceNames(const ObjectPathData& path, const std::string& resultClass, const std::string& role);
    // Indication requests for a class served by an indication provider. activateFilter uses the
    // query "SELECT * FROM <class>".
    Response activateFilter(const ObjectPathData& path, bool firstActivation);
    Response deActivateFilter(const ObjectPathData& path, bool lastActivation);
    Response enableIndications(const std::string& className);
    Response disableIndications(const std::string& className);

    // Indications delivered so far, in order (namespace and instance).
    std::vector<std::pair<std::string, InstanceData>> deliveredIndications() const;

private:
    // The test hooks (library cimhost_testing) reach the host's inner state through this door only.
    friend class testing::HostProbe;
    detail::HostImpl& impl() { return *impl_; }

    std::unique_ptr<detail::HostImpl> impl_;
};

} // namespace cimhost

#endif
