// cmpispcfg loaded by the CIM host through its factory exports, over a tree the test builds.
#ifndef SPCFG_TESTS_SPCONFIGFIXTURE_H
#define SPCFG_TESTS_SPCONFIGFIXTURE_H

#include <cimhost/testing/HostTesting.h>
#include <instrenvelope/TestTree.h>
#include <providercommon/testing/ProviderTest.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spcfg_test {

using cimhost::InstanceData;
using cimhost::NamedValue;
using cimhost::ObjectPathData;
using cimhost::Response;
using cimhost::Value;
using cimhost::testing::classPath;
using cimhost::testing::Fault;
using cimhost::testing::HostProbe;
using RQ::testing::EnvelopeCall;
using RQ::testing::TestNode;
namespace Prop = RQ::NodeLexicon;

// Namespace used by every class path the tests build; the providers serve instances in the
// namespace of the request, so a test may use another namespace (see
// NamesCarryTheFourKeysInTheRequestNamespace).
constexpr char kNs[] = "root/qvorq";
// kAccount is also the CreationClassName key value the account provider fills in, so a path built
// from it matches what the provider serves.
constexpr char kAccount[] = "Qvox_MgmtHwAccount";
constexpr char kAlertService[] = "Qvox_MgmtHwOOBAlertService";
constexpr char kManagementService[] = "Qvox_MgmtHwManagementService";
constexpr char kComputerSystem[] = "Qvox_MgmtHwComputerSystem";

// Node kinds that the test tree stamps on its nodes: userNode always uses kBmcUser, alertNode
// always uses kAlertConfig, and kBmc marks the parent that addServiceProcessor places over the
// accounts.
constexpr unsigned kBmcUser = 71;
constexpr unsigned kAlertConfig = 52;
constexpr unsigned kBmc = 13;

// A user node as the BMC user plug-in contributes it.
struct UserNodeValues {
    std::string path;
    std::string name;
    // The default UserID is "2", and the default authority is 4.
    std::string userId = "2";
    // Status is written both as the node's own status and as its Status property; the account
    // tests read 1 as enabled (served as EnabledState 2) and 16 as disabled (served as
    // EnabledState 0).
    unsigned status = 1;
    // When this is empty, userNode leaves Authority off the node entirely, so the provider finds
    // no such property instead of finding a zero.
    std::optional<unsigned> authority = 4;
    // An empty bitmap is not served at all, whereas an empty otherDescription is served as an
    // empty string.
    std::string customBitmap;
    std::string otherDescription;
    // Enumeration counts a node as an account only when its description is exactly this text; a
    // trailing blank or a change of case excludes the node.
    std::string description = "BMC User";
};

// Fills the node-level fields and the property map from the same values. Name, UserID, Status and
// both text properties are always set; Authority is set only when it is given.
inline TestNode userNode(const UserNodeValues& u)
{
    TestNode node;
    node.path = u.path;
    node.kind = kBmcUser;
    node.description = u.description;
    node.status = u.status;
    node.properties[Prop::Name] = u.name;
    node.properties[Prop::UserID] = u.userId;
    node.properties[Prop::Status] = u.status;
    if (u.authority) {
        node.properties[Prop::Authority] = *u.authority;
    }
    node.properties[Prop::CustomAuthorityBitmap] = u.customBitmap;
    node.properties[Prop::OtherAuthorityDescription] = u.otherDescription;
    return node;
}

// Builds a node with no properties. It serves as the parent of user nodes and as the base that
// alertNode extends.
inline TestNode plainNode(std::string path, unsigned kind, std::string description, unsigned status = 1)
{
    TestNode node;
    node.path = std::move(path);
    node.kind = kind;
    node.description = std::move(description);
    node.status = status;
    return node;
}

// A nullopt alertType or destinationType leaves that property off the node, so a test can model a
// node on which it was never read.
inline TestNode alertNode(std::string path, std::string address, unsigned status = 1,
                          std::optional<unsigned> alertType = 2, std::optional<unsigned> destinationType = 3,
                          std::string description = "Helmar Alert Config for BMC")
{
    TestNode node = plainNode(std::move(path), kAlertConfig, std::move(description), status);
    node.properties[Prop::DestinationAddress] = std::move(address);
    if (alertType) {
        node.properties[Prop::AlertType] = *alertType;
    }
    if (destinationType) {
        node.properties[Prop::DestinationType] = *destinationType;
    }
    return node;
}

// Keeps the order in which the instance carries its properties, so a test can check the order as
// well as the set of names.
inline std::vector<std::string> propertyNames(const InstanceData& instance)
{
    std::vector<std::string> names;
    for (const NamedValue& p : instance.properties) {
        names.push_back(p.name);
    }
    return names;
}

// A property's text ("NULL" for a null value); "<absent>" when the instance lacks it.
inline std::string shown(const InstanceData& instance, const std::string& name)
{
    const Value* value = instance.property(name);
    return value != nullptr ? valueText(*value) : "<absent>";
}

// Gives the same text form as shown, but for a key of an object path.
inline std::string keyText(const ObjectPathData& path, const std::string& name)
{
    const Value* value = path.key(name);
    return value != nullptr ? valueText(*value) : "<absent>";
}

// The path of an account as the provider builds it.
inline ObjectPathData accountPath(const std::string& name)
{
    // The keys are built in the order CreationClassName, SystemCreationClassName, SystemName,
    // Name. GetInstanceSelectsByNameOnly overwrites keys[1] and keys[2] by index, so changing this
    // order would change what that test alters.
    return classPath(kNs, kAccount,
                     {{"CreationClassName", Value::ofString(kAccount)},
                      {"SystemCreationClassName", Value::ofString("CIM_Account")},
                      {"SystemName", Value::ofString("BMC:-1")},
                      {"Name", Value::ofString(name)}});
}

// Base fixture for all the tests. Each test starts with the provider library loaded and an empty
// tree; the test adds nodes before it calls host.
class SpConfigHost : public RQ::testing::ProviderTest<> {
protected:
    void SetUp() override
    {
        // Loads the class definitions and the provider library named by build macros, under the
        // three provider names. The host, probe and log members that the tests use are inherited
        // from ProviderTest.
        load(SPCFG_CLASSES, SPCFG_PROVIDER,
             {"SPUserConfigProvider", "SPAlertConfigProvider", "MgmtHwMgmtServiceProvider"});
    }

    // The service processor with three accounts in this order.
    void addServiceProcessor()
    {
        // The parent has the description "BMC". RequestStateChange selects accounts by their
        // parent's description, so users under another parent are left alone.
        tree.add(plainNode("/Root/Bmc", kBmc, "BMC"));
        // USERID is enabled with authority 4, OPERATOR is disabled (status 16) and has a bitmap
        // and a description, and MONITOR has authority 2. Enumeration serves the three in this
        // order.
        tree.add(userNode({"/Root/Bmc/User1", "USERID", "2", 1, 4, "", ""}));
        tree.add(userNode({"/Root/Bmc/User2", "OPERATOR", "3", 16, 3, "0x1F", "Operator"}));
        tree.add(userNode({"/Root/Bmc/User3", "MONITOR", "4", 1, 2, "", ""}));
    }

    // The instrumentation tree that the provider reads and writes. Tests add nodes to it, make it
    // refuse or throw on chosen calls, and record the writes made to it.
    RQ::testing::TestTree tree;
};

} // namespace spcfg_test

#endif
