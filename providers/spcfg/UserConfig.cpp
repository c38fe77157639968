/*
 * Serves the service processor's user account nodes as Qvox_MgmtHwAccount objects and changes
 * their enabled state. The builders walk the account nodes through walkAccounts, read each node
 * into an AccountNode, and turn it into a path or an instance whose keys name the node. Get by
 * name first builds every path, then walks the nodes a second time to fill the instance for the
 * node whose Name matches. RequestStateChangeMethod works on the instrumentation directly: it
 * matches accounts by name under a parent node described "BMC", and it reads the requested state
 * through getRequestedState.
 */
#include "UserConfig.h"
#include "NodeWalk.h"

#include <instrenvelope/Instrumentation.h>
#include <providercommon/Road.h>

#include <cmpispcfg/Classes.h>

#include <exception>

namespace RQ {
namespace SPConfigComposite {

const char* const BmcUserDescription = "BMC User";
const char* const UserWalkFailedText = "Reading the BMC user nodes failed: ";

namespace {

using Account = Classes::Qvox_MgmtHwAccount;
using NodeLexicon::Properties;

const char* const AccountSystemClass = "CIM_Account";
const char* const ServiceProcessorDescription = "BMC";

// Node status values. Status 1 shows as EnabledState 2, and RequestStateChange writes 1 for state
// 2 and 16 for state 3.
constexpr unsigned NodeEnabled = 1;
constexpr unsigned NodeDisabled = 16;

// What an account instance shows of its node.
struct AccountNode {
    std::string name;
    std::string userId;
    std::string otherAuthorityDescription;
    std::string customAuthorityBitmap;
    unsigned status = 0;
    std::optional<unsigned> authority;
};

// The account's name as it is served (UTF-8), which requests name it by.
std::string nodeName(const Instrumentation& cursor)
{
    std::string name;
    cursor.getProperty(Properties::Name, name);
    return cimText(name);
}

// The results of the string reads are not checked. Only Authority is left unset when its read
// fails, so the instance then omits that property.
AccountNode readAccount(const Instrumentation& cursor)
{
    AccountNode node;
    node.name = nodeName(cursor);
    cursor.getProperty(Properties::UserID, node.userId);
    cursor.getProperty(Properties::OtherAuthorityDescription, node.otherAuthorityDescription);
    cursor.getProperty(Properties::CustomAuthorityBitmap, node.customAuthorityBitmap);
    node.status = cursor.getNodeStatus();
    unsigned authority = 0;
    if (cursor.getProperty(Properties::Authority, authority)) {
        node.authority = authority;
    }
    return node;
}

// Authority 2 to 5 as the node holds it; any other value shows as 0.
std::uint16_t shownAuthority(unsigned authority)
{
    // Example: a node authority of 4 shows as 4, and an authority of 1 or 6 shows as 0.
    return authority >= 2 && authority <= 5 ? static_cast<std::uint16_t>(authority) : 0;
}

CMPIObjectPath* makeAccountPath(const CMPIBroker* broker, const CMPIObjectPath* reference, const std::string& name,
                                CMPIStatus* status)
{
    return makeServedPath<Account>(broker, reference, AccountSystemClass, name, status);
}

// AsBuilt sets the keys in setServedKeys order, with Name third. NameFirst, used by get by name,
// sets Name second.
enum class KeyOrder { AsBuilt, NameFirst };

void setAccountProperties(CMPIInstance* instance, const AccountNode& node, KeyOrder order)
{
    if (order == KeyOrder::NameFirst) {
        setProperty(instance, Account::CreationClassName, Account::ClassName);
        setProperty(instance, Account::Name, node.name);
        setProperty(instance, Account::SystemCreationClassName, AccountSystemClass);
        setProperty(instance, Account::SystemName, BmcSystemName);
    } else {
        setServedKeys<Account>(instance, AccountSystemClass, node.name);
    }
    // Only node status 1 counts as enabled. A disabled node (16) or any other status shows
    // EnabledState 0.
    setProperty(instance, Account::EnabledState, static_cast<std::uint16_t>(node.status == NodeEnabled ? 2 : 0));
    setProperty(instance, Account::UserID, node.userId);
    // Authority and CustomAuthorityBitmap are left unset when the node had no authority or an
    // empty bitmap. The other strings are always set, possibly empty.
    if (node.authority) {
        setProperty(instance, Account::Authority, shownAuthority(*node.authority));
    }
    if (!node.customAuthorityBitmap.empty()) {
        setProperty(instance, Account::CustomAuthorityBitmap, node.customAuthorityBitmap);
    }
    setProperty(instance, Account::OtherAuthorityDescription, node.otherAuthorityDescription);
}

// Calls visit(cursor) for every account node in cursor order until it returns false; no node of
// kind 71 is a complete walk.
template <typename Visit>
WalkEnd walkAccounts(const CMPIBroker* broker, CMPIStatus* status, Visit&& visit)
{
    const WalkEnd end =
        walkNodes(broker, status, NodeLexicon::NodeType::BMCUser, BmcUserDescription, UserWalkFailedText, visit);
    // An empty node set counts as a successful walk, so a service processor without accounts
    // yields 0 and an empty list.
    return end == WalkEnd::NoNodes ? WalkEnd::Complete : end;
}

} // namespace

int MgmtHwAccountCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                                 CMPIStatus* status, ObjectPathList& paths)
{
    // The visitor returns false when a path fails, which stops the walk and makes the result 1.
    // The paths already appended stay in the list.
    return builderResult(walkAccounts(broker, status, [&](const Instrumentation& cursor) {
        CMPIObjectPath* path = makeAccountPath(broker, reference, nodeName(cursor), status);
        if (path == nullptr) {
            return false;
        }
        paths.push_back(path);
        return true;
    }));
}

int MgmtHwAccountCMPIInstances(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                               const char** properties, CMPIStatus* status, InstanceList& instances)
{
    return builderResult(walkAccounts(broker, status, [&](const Instrumentation& cursor) {
        AccountNode const node = readAccount(cursor);
        // The path serves only to make the instance and is not put in any list.
        CMPIObjectPath* path = makeAccountPath(broker, reference, node.name, status);
        CMPIInstance* instance = path != nullptr ? newServedInstance(broker, path, properties, status) : nullptr;
        if (instance == nullptr) {
            return false;
        }
        setAccountProperties(instance, node, KeyOrder::AsBuilt);
        instances.push_back(instance);
        return true;
    }));
}

CMPIInstance* MgmtHwAccountGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                           const CMPIObjectPath* reference, const char** properties, CMPIStatus* status,
                                           const CMPIString* name)
{
    std::string const requested = textOf(name);
    ObjectPathList paths;
    // A failure is in the status; the paths made before it are searched.
    MgmtHwAccountCMPIObjectPaths(broker, context, reference, status, paths);
    // Each path whose Name equals the request goes to fill in turn. With duplicate names, every
    // fill's walk finds the same first node of that name.
    return instanceByName(broker, paths, Account::Name, properties, status, requested,
                          [&](CMPIObjectPath* path, CMPIInstance* instance) {
                              std::string const systemName =
                                  stringOf(path->ft->getKey(path, Account::SystemName.name, status)).value_or("");
                              // Paths whose SystemName key lacks the text "BMC" are passed over
                              // without running the walk below.
                              if (systemName.find("BMC") == std::string::npos) {
                                  return Filled::NotFound;
                              }
                              std::optional<AccountNode> found;
                              WalkEnd const walked = walkAccounts(broker, status, [&](Instrumentation const& cursor) {
                                  if (nodeName(cursor) != requested) {
                                      return true;
                                  }
                                  found = readAccount(cursor);
                                  return false;
                              });
                              if (found) {
                                  setAccountProperties(instance, *found, KeyOrder::NameFirst);
                                  return Filled::Yes;
                              }
                              // A walk that ended by an exception fails the get. Otherwise the
                              // name vanished between the two walks, and the next path with that
                              // name is tried.
                              return walked == WalkEnd::Threw ? Filled::Failed : Filled::NotFound;
                          });
}

int RequestStateChangeMethod(const std::string& name, const char*, const CMPIArgs* in, CMPIArgs*)
{
    std::uint32_t requestedState = 0;
    // The result of the read is ignored. Without a usable argument the state stays 0, which the
    // switch below refuses once a matching account is found.
    getRequestedState(in, requestedState);
    try {
        Instrumentation users;
        users.selectNode(NodeLexicon::NodeType::BMCUser);
        // Having no account nodes at all is a failure.
        if (!users) {
            return 1;
        }
        bool changed = false;
        for (; users; ++users) {
            Instrumentation parent;
            parent.selectNode(users.getPathToParentNode());
            // Only accounts whose parent node is described "BMC" and whose served name equals the
            // key are changed. Every such account is written, not just the first.
            if (!parent || parent.getNodeDescription() != ServiceProcessorDescription || nodeName(users) != name) {
                continue;
            }
            unsigned status = 0;
            // The state is checked only when a matching account exists: 2 writes status 1, 3
            // writes 16, and anything else fails. A refused write returns at once, leaving earlier
            // accounts already changed.
            switch (requestedState) {
            case 2: status = NodeEnabled; break;
            case 3: status = NodeDisabled; break;
            default: return 1;
            }
            if (!users.setProperty(Properties::Status, status)) {
                return 1;
            }
            changed = true;
        }
        // A name that no account under the service processor carries changes nothing: a failure.
        return changed ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

bool getRequestedState(const CMPIArgs* in, std::uint32_t& value)
{
    bool found = false;
    // A null argument list counts as no arguments, so the result is false and value is untouched.
    const CMPICount count = in != nullptr ? in->ft->getArgCount(in, nullptr) : 0;
    for (CMPICount i = 0; i < count; ++i) {
        CMPIString* argName = nullptr;
        const CMPIData data = in->ft->getArgAt(in, i, &argName, nullptr);
        if (textOf(argName) != "RequestedState") {
            continue;
        }
        // Read by its declared type; an argument that is no integer in range is refused.
        const std::optional<std::uint32_t> state = uint32Of(data);
        // Each argument named RequestedState resets found, so the last such argument decides the
        // result.
        found = state.has_value();
        if (state) {
            value = *state;
        }
    }
    return found;
}

} // namespace SPConfigComposite
} // namespace RQ
