// SPAlertConfigProvider and MgmtHwMgmtServiceProvider through the CIM host.
#include "SpConfigFixture.h"

namespace spcfg_test {
namespace {

// The only Name the alert-service provider answers getInstance for; any other Name fails.
constexpr char kAlertName[] = "Helmar Alert Service for BMC";
// Message that accompanies CMPI_RC_ERR_NOT_SUPPORTED for operations the providers refuse.
constexpr char kNotSupported[] = "CMPI_ERR_NOT_SUPPORTED";

class AlertService : public SpConfigHost {
protected:
    // Keys are in the order CreationClassName, SystemCreationClassName, SystemName, Name, so index
    // 2 is SystemName, which the getInstance test overwrites.
    static ObjectPathData alertPath(const std::string& name)
    {
        return classPath(kNs, kAlertService,
                         {{"CreationClassName", Value::ofString(kAlertService)},
                          {"SystemCreationClassName", Value::ofString("CIM_OOBAlertService")},
                          {"SystemName", Value::ofString("BMC:-1")},
                          {"Name", Value::ofString(name)}});
    }

    // Sends only the given properties for the fixed alert instance, so each case controls exactly
    // which properties the provider sees.
    Response modify(std::vector<NamedValue> properties)
    {
        InstanceData instance;
        instance.path = alertPath(kAlertName);
        instance.properties = std::move(properties);
        return host.modifyInstance(instance.path, instance);
    }

    // Two alert configurations of the service processor, the second disabled, and one of another kind.
    void addAlerts()
    {
        // As the enumerate test shows, the third argument becomes EnabledState (1 shows as 2, 0 as
        // 0), the fourth AlertType and the fifth DestinationType.
        tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 1, 2, 3));
        tree.add(alertNode("/Root/Bmc/Alert2", "192.0.2.20", 0, 4, 5));
        // Its different description keeps this node out of the results, which is why enumeration
        // returns two instances from three nodes.
        tree.add(alertNode("/Root/Bmc/Alert3", "192.0.2.30", 1, 2, 3, "SNMP Alert Config"));
    }
};

TEST_F(AlertService, EnumerateServesEveryAlertConfigurationUnderOneName)
{
    addAlerts();
    const Response r = host.enumerateInstances(classPath(kNs, kAlertService));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 2u);
    // A single Done follows all instances.
    EXPECT_EQ(r.doneCount, 1u);
    const InstanceData& enabled = r.instances[0];
    EXPECT_EQ(
        propertyNames(enabled),
        (std::vector<std::string>{"CreationClassName", "SystemCreationClassName", "Name", "SystemName", "EnabledState",
                                  "AlertType", "Description", "DestinationAddress", "DestinationType"}));
    EXPECT_EQ(shown(enabled, "SystemCreationClassName"), "CIM_OOBAlertService");
    EXPECT_EQ(shown(enabled, "Name"), kAlertName);
    EXPECT_EQ(shown(enabled, "EnabledState"), "2");
    // AlertType must arrive as uint32, not just with the right shown value.
    EXPECT_EQ(enabled.property("AlertType")->type, CMPI_uint32);
    EXPECT_EQ(shown(enabled, "AlertType"), "2");
    EXPECT_EQ(shown(enabled, "Description"), "Helmar Alert Config for BMC");
    EXPECT_EQ(shown(enabled, "DestinationAddress"), "192.0.2.10");
    EXPECT_EQ(shown(enabled, "DestinationType"), "3");
    // A disabled configuration shows its keys and EnabledState only.
    EXPECT_EQ(propertyNames(r.instances[1]), (std::vector<std::string>{"CreationClassName", "SystemCreationClassName",
                                                                       "Name", "SystemName", "EnabledState"}));
    // The node's 0 passes through unchanged, while the enabled node's 1 shows as 2.
    EXPECT_EQ(shown(r.instances[1], "EnabledState"), "0");
    // Both configurations share one object path, because every key, Name included, is the same
    // constant for all of them.
    EXPECT_EQ(r.instances[0].path, r.instances[1].path);
    EXPECT_TRUE(log.events().empty());
}

TEST_F(AlertService, ValuesTheNodeDoesNotYieldAreLeftUnset)
{
    // With no alert type or destination type from the node, those properties are omitted rather
    // than set to a default, while the address is still filled.
    tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 1, std::nullopt, std::nullopt));
    const Response r = host.enumerateInstances(classPath(kNs, kAlertService));
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(shown(r.instances[0], "AlertType"), "<absent>");
    EXPECT_EQ(shown(r.instances[0], "DestinationType"), "<absent>");
    EXPECT_EQ(shown(r.instances[0], "DestinationAddress"), "192.0.2.10");
}

// One parameter case: a test name and the nodes added before the requests.
struct EmptyTreeCase {
    const char* name;
    std::vector<TestNode> nodes;
};

class WithoutAlertConfiguration : public AlertService, public ::testing::WithParamInterface<EmptyTreeCase> {};

TEST_P(WithoutAlertConfiguration, EnumerationsSucceedWithNothing)
{
    for (const TestNode& node : GetParam().nodes) {
        tree.add(node);
    }
    // Both the names call and the full enumeration succeed and send only Done, with no items.
    for (bool names : {true, false}) {
        const Response r = names ? host.enumerateInstanceNames(classPath(kNs, kAlertService))
                                 : host.enumerateInstances(classPath(kNs, kAlertService));
        EXPECT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
    }
    // getInstance, unlike the enumerations, fails when no configuration matches and sends nothing.
    const Response get = host.getInstance(alertPath(kAlertName));
    EXPECT_EQ(get.message, "Could not create instance SPAlertConfigProviderGetInstance");
    EXPECT_TRUE(get.sequence.empty());
}

// The second case shows the description must match exactly: a trailing space or different letter
// case excludes a node.
INSTANTIATE_TEST_SUITE_P(Cases, WithoutAlertConfiguration,
                         ::testing::Values(EmptyTreeCase{"NoNodeOfTheKind", {}},
                                           EmptyTreeCase{
                                               "OtherDescriptions",
                                               {alertNode("/Root/A", "x", 1, 2, 3, "Helmar Alert Config for BMC "),
                                                alertNode("/Root/B", "y", 1, 2, 3, "helmar alert config for bmc")}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertService, AWalkThatThrowsFails)
{
    addAlerts();
    // An exception during the node walk becomes CMPI_RC_ERR_FAILED with the exception text
    // appended, and Done is still sent.
    tree.throwOn(EnvelopeCall::GetNodeStatus, 0, "tree gone");
    const Response r = host.enumerateInstances(classPath(kNs, kAlertService));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Reading the alert configuration nodes failed: tree gone");
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_F(AlertService, BrokerFailuresHandWhatWasMadeBefore)
{
    addAlerts();
    // Failing the second instance creation keeps the first instance already returned, reports the
    // error and still sends Done.
    probe.failNth(Fault::NewInstance, 2);
    const Response r = host.enumerateInstances(classPath(kNs, kAlertService));
    EXPECT_EQ(r.message, "Create CMPIInstance failed.");
    EXPECT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(r.doneCount, 1u);

    // Failing the first object path leaves no names at all but still ends with Done.
    probe.failNth(Fault::NewObjectPath, 1);
    const Response names = host.enumerateInstanceNames(classPath(kNs, kAlertService));
    EXPECT_EQ(names.message, "Create CMPIObjectPath failed.");
    EXPECT_TRUE(names.names.empty());
    EXPECT_EQ(names.doneCount, 1u);
}

TEST_F(AlertService, GetInstanceAnswersWithTheFirstConfiguration)
{
    tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 0, 2, 3));
    tree.add(alertNode("/Root/Bmc/Alert2", "192.0.2.20", 1, 4, 5));
    ObjectPathData path = alertPath(kAlertName);
    // SystemName set to another value is still answered, so selection goes by Name alone.
    path.keys[2].value = Value::ofString("elsewhere");
    const Response r = host.getInstance(path);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(shown(r.instances[0], "EnabledState"), "0");
    // Alert1 is disabled and shows no address, proving the first node is returned even though
    // Alert2 is enabled.
    EXPECT_EQ(shown(r.instances[0], "DestinationAddress"), "<absent>");
    EXPECT_EQ(r.doneCount, 1u);

    const Response other = host.getInstance(alertPath("Other Alert Service"));
    EXPECT_EQ(other.message, "Could not create instance SPAlertConfigProviderGetInstance");
    // A path without the Name key fails before any lookup and sends no items.
    const Response keyless =
        host.getInstance(classPath(kNs, kAlertService, {{"SystemName", Value::ofString("BMC:-1")}}));
    EXPECT_EQ(keyless.message, "Could not get Name in SPAlertConfigProviderGetInstance");
    EXPECT_TRUE(keyless.sequence.empty());
}

struct AlertModifyCase {
    const char* name;
    std::vector<NamedValue> properties;
    // Optional hook that sets up a refusal or a throw on the tree before the modify.
    std::function<void(RQ::testing::TestTree&)> fault;
    CMPIrc rc;
    const char* message;
    // Address expected to be written, or nullopt when the case must write nothing.
    std::optional<std::string> written; // on the first configuration
};

class AlertModify : public AlertService, public ::testing::WithParamInterface<AlertModifyCase> {};

TEST_P(AlertModify, WritesTheAddressOfTheFirstConfiguration)
{
    addAlerts();
    const AlertModifyCase& c = GetParam();
    // Writes are recorded from here on, so the list holds only what the modify does.
    tree.recordWrites();
    if (c.fault) {
        c.fault(tree);
    }
    const Response r = modify(c.properties);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.message, c.message);
    // Done is sent in every case, including the failing ones.
    EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
    const auto writes = tree.writes();
    if (!c.written) {
        EXPECT_TRUE(writes.empty());
        return;
    }
    ASSERT_EQ(writes.size(), 1u);
    // The single write always lands on Alert1, the first configuration, even with Alert2 and
    // Alert3 present.
    EXPECT_EQ(writes[0].path, "/Root/Bmc/Alert1");
    EXPECT_EQ(writes[0].property, Prop::DestinationAddress);
    EXPECT_EQ(std::get<std::string>(writes[0].value), *c.written);
}

// NoAddress fails with CMPI_RC_ERR_NO_SUCH_PROPERTY and an empty message; NullAddress succeeds but
// writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertModify,
    ::testing::Values(
        AlertModifyCase{"Accepted",
                        {{"DestinationAddress", Value::ofString("198.51.100.7")}},
                        {},
                        CMPI_RC_OK,
                        "",
                        std::string("198.51.100.7")},
        AlertModifyCase{"Refused",
                        {{"DestinationAddress", Value::ofString("198.51.100.7")}},
                        [](RQ::testing::TestTree& t) { t.refuseSet(Prop::DestinationAddress); },
                        CMPI_RC_ERR_FAILED,
                        "Could not set DestinationAddress in SPAlertConfigProviderModifyInstance",
                        std::nullopt},
        AlertModifyCase{"Throws",
                        {{"DestinationAddress", Value::ofString("198.51.100.7")}},
                        [](RQ::testing::TestTree& t) { t.throwOn(EnvelopeCall::SetProperty); },
                        CMPI_RC_ERR_FAILED,
                        "Exception caught: Could not set DestinationAddress in SPAlertConfigProviderModifyInstance",
                        std::nullopt},
        AlertModifyCase{
            "NoAddress", {{"EnabledState", Value::ofUint16(2)}}, {}, CMPI_RC_ERR_NO_SUCH_PROPERTY, "", std::nullopt},
        AlertModifyCase{
            "NullAddress", {{"DestinationAddress", Value::null(CMPI_string)}}, {}, CMPI_RC_OK, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// With no alert nodes the modify fails with a lookup message, yet still sends Done.
TEST_F(AlertService, ModifyWithoutAConfigurationFindsNoNode)
{
    const Response r = modify({{"DestinationAddress", Value::ofString("198.51.100.7")}});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Could not find corresponding Helmar Alert Config node: SPAlertConfigProviderModifyInstance");
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_F(AlertService, MethodsAreNotSupported)
{
    addAlerts();
    // Method calls are refused with no items sent, even when configurations exist.
    const Response r = host.invokeMethod(alertPath(kAlertName), "RequestStateChange", {});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_EQ(r.message, kNotSupported);
    EXPECT_TRUE(r.sequence.empty());
}

class ManagementService : public SpConfigHost {
protected:
    // SystemName defaults to the served value; the getInstance test passes another one to show it
    // is ignored.
    static ObjectPathData servicePath(const std::string& name, const std::string& systemName = "BMC:-1")
    {
        return classPath(kNs, kManagementService,
                         {{"CreationClassName", Value::ofString(kManagementService)},
                          {"SystemCreationClassName", Value::ofString("CIM_Service")},
                          {"SystemName", Value::ofString(systemName)},
                          {"Name", Value::ofString(name)}});
    }
};

// The one Name the management-service provider serves.
constexpr char kServiceName[] = "Management Hardware Alert Configuration 0";

TEST_F(ManagementService, ServesOneConstantInstanceWithoutATree)
{
    // No nodes are added: the instance is constant and needs no tree.
    const Response r = host.enumerateInstances(classPath(kNs, kManagementService));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    const InstanceData& service = r.instances[0];
    EXPECT_EQ(propertyNames(service), (std::vector<std::string>{"CreationClassName", "SystemCreationClassName", "Name",
                                                                "SystemName", "Description"}));
    EXPECT_EQ(shown(service, "SystemCreationClassName"), "CIM_Service");
    EXPECT_EQ(shown(service, "Name"), kServiceName);
    EXPECT_EQ(shown(service, "Description"), "Management Hardware Alert Configuration");
    EXPECT_EQ(r.doneCount, 1u);

    const Response names = host.enumerateInstanceNames(classPath(kNs, kManagementService));
    ASSERT_EQ(names.names.size(), 1u);
    // The name enumeration yields the same path as the full instance.
    EXPECT_EQ(names.names[0], service.path);
}

TEST_F(ManagementService, GetInstanceSelectsByNameOnly)
{
    const Response r = host.getInstance(servicePath(kServiceName, "elsewhere"));
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(shown(r.instances[0], "SystemName"), "BMC:-1");
    EXPECT_EQ(r.doneCount, 1u);

    // A Name differing only in its trailing digit is not found and sends nothing.
    const Response other = host.getInstance(servicePath("Management Hardware Alert Configuration 1"));
    EXPECT_EQ(other.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(other.message, "Could not create instance MgmtHwMgmtServiceProviderGetInstance");
    EXPECT_TRUE(other.sequence.empty());

    // A Name key of uint16 type is reported as a missing Name, so the key must be a string.
    const Response keyless = host.getInstance(classPath(kNs, kManagementService, {{"Name", Value::ofUint16(0)}}));
    EXPECT_EQ(keyless.message, "Could not get Name in MgmtHwMgmtServiceProviderGetInstance");
}

TEST_F(ManagementService, BrokerFailuresAreReported)
{
    // Failing the first object path or the first instance each leaves the response without results
    // and reports the broker failure.
    probe.failNth(Fault::NewObjectPath, 1);
    const Response names = host.enumerateInstanceNames(classPath(kNs, kManagementService));
    EXPECT_EQ(names.message, "Create CMPIObjectPath failed.");
    EXPECT_EQ(names.doneCount, 1u);
    probe.failNth(Fault::NewInstance, 1);
    const Response r = host.enumerateInstances(classPath(kNs, kManagementService));
    EXPECT_EQ(r.message, "Create CMPIInstance failed.");
    EXPECT_TRUE(r.instances.empty());
}

TEST_F(ManagementService, ChangesAreNotSupported)
{
    InstanceData instance;
    instance.path = servicePath(kServiceName);
    instance.properties = {{"Description", Value::ofString("changed")}};
    const Response r = host.modifyInstance(instance.path, instance);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_EQ(r.message, kNotSupported);
    EXPECT_TRUE(r.sequence.empty());
    // The refusal writes no log events.
    EXPECT_TRUE(log.events().empty());
}

} // namespace
} // namespace spcfg_test
