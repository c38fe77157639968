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

#include <chrono>
#include <memory>
#include <optional>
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

// The CIM server whose order the host keeps between enableIndications, the broker's up-calls and
// indication deliveries. Apart from Plain, an indication is delivered only while a subscription
// to its class (or a superclass) is enabled: from the return of enableIndications to the start of
// disableIndications; any other is dropped, and the delivery still succeeds.
enum class ServerModel {
    // Up-calls and deliveries are served at once, and every indication is kept.
    Plain,
    // OpenPegasus with providers in a process of their own (its default): an up-call made while
    // enableIndications runs is answered once it has returned.
    Pegasus,
    // OpenPegasus with providers in its own process: up-calls are answered at once.
    PegasusInProcess,
    // sfcb: enableIndications holds the lock a delivery needs, so a delivery made meanwhile waits
    // for it to return.
    Sfcb,
};

// The model's name ("plain", "pegasus", "pegasus-inprocess", "sfcb"), and the model of a name.
std::string serverModelName(ServerModel model);
std::optional<ServerModel> serverModelNamed(const std::string& name);

struct ServerBehaviour {
    ServerModel model = ServerModel::Pegasus;
    // How long a call that the model holds back waits before it fails (CMPI_RC_ERR_FAILED "no
    // answer within N ms: ...").
    std::chrono::milliseconds answerLimit{20000};
};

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
    // The server the host behaves as (by default Pegasus, 20 s).
    void serveAs(ServerBehaviour behaviour);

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
    // Indications dropped so far because no enabled subscription matched them, in order.
    std::vector<std::pair<std::string, InstanceData>> droppedIndications() const;
    // Waits until every thread that a provider prepared a context for during enableIndications
    // (prepareAttachThread) has detached from it, or the context was released: the threads a
    // provider starts to do the work of an enable. False when the limit passed first.
    bool awaitEnableThreads(std::chrono::milliseconds limit);

private:
    // The test hooks (library cimhost_testing) reach the host's inner state through this door only.
    friend class testing::HostProbe;
    detail::HostImpl& impl() { return *impl_; }

    std::unique_ptr<detail::HostImpl> impl_;
};

} // namespace cimhost

#endif
