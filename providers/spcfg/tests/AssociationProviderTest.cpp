// The three association providers through the CIM host, with fixture computer systems served by
// the host in the request's namespace.
#include "SpConfigFixture.h"

#include <provcommon/ProvCommon.h>

namespace spcfg_test {
namespace {

constexpr char kAccountOnSystem[] = "Qvo_MgmtHwComputerSystemAccountOnSystem";
constexpr char kServiceAvailable[] = "Qvo_MgmtHwServiceAvailableToElement";
constexpr char kServiceAffects[] = "Qvo_MgmtHwAccountServiceAffectsElement";
constexpr char kCSAccountComponent[] = "AssociationProvider_MgmtHwCSAcOnSystemAndComputerSystem";
constexpr char kServiceComponent[] = "AssociationProvider_MgmtHwServiceAvailableToElement";
constexpr char kAlertAccountComponent[] = "AssociationProvider_MgmtHwAcAndMgmtHwOOBAlertService";

ObjectPathData systemPath(std::string const& name)
{
    return classPath(kNs, kComputerSystem,
                     {{"CreationClassName", Value::ofString(kComputerSystem)}, {"Name", Value::ofString(name)}});
}

std::string refName(ObjectPathData const& path, char const* role)
{
    Value const* ref = path.key(role);
    return ref != nullptr && ref->ref ? keyText(*ref->ref, "Name") : "<absent>";
}

std::string refName(InstanceData const& instance, char const* role)
{
    Value const* ref = instance.property(role);
    return ref != nullptr && ref->ref ? keyText(*ref->ref, "Name") : "<absent>";
}

std::vector<std::string> traceTexts(std::vector<cimhost::testing::Trace> const& traces)
{
    std::vector<std::string> texts;
    for (auto const& t : traces) {
        texts.push_back(t.component + ": " + t.text);
    }
    return texts;
}

class Associations : public SpConfigHost {
protected:
    void SetUp() override
    {
        SpConfigHost::SetUp();
        host.loadClasses(std::string(SPCFG_DATA) + "/computer-systems.json");
        for (char const* provider :
             {"MgmtHwCSAcOnSystemProvider", "MgmtHwSrvAvlToElmtProvider", "MgmtHwAcSrvcAfctElementProvider"}) {
            host.loadProvider(provider, SPCFG_PROVIDER);
        }
    }

    // The service processor's three accounts and two alert services.
    void addServiceProcessorWithAlerts()
    {
        addServiceProcessor();
        tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10"));
        tree.add(alertNode("/Root/Bmc/Alert2", "192.0.2.20", 0));
    }

    static ObjectPathData alertPath()
    {
        return classPath(kNs, kAlertService, {{"Name", Value::ofString("Helmar Alert Service for BMC")}});
    }
};

TEST_F(Associations, EveryComputerSystemWithEveryAccountInOrder)
{
    addServiceProcessor();
    Response const r = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), 6u);
    std::vector<std::string> pairs;
    for (ObjectPathData const& name : r.names) {
        pairs.push_back(refName(name, "GroupComponent") + "/" + refName(name, "PartComponent"));
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"server-01/USERID", "server-01/OPERATOR", "server-01/MONITOR",
                                               "server-02/USERID", "server-02/OPERATOR", "server-02/MONITOR"}));
    EXPECT_EQ(r.names[0].keys[0].name, "GroupComponent");
    EXPECT_EQ(r.names[0].keys[1].name, "PartComponent");
    EXPECT_EQ(r.doneCount, 1u);
}

struct NothingToPairCase {
    char const* name;
    bool systems;
    bool accounts;
};

class NothingToPair : public Associations, public ::testing::WithParamInterface<NothingToPairCase> {};

TEST_P(NothingToPair, GivesNoPathAndCompletes)
{
    if (GetParam().accounts) {
        addServiceProcessor();
    }
    ObjectPathData request = classPath(GetParam().systems ? kNs : "root/empty", kAccountOnSystem);
    Response const r = host.enumerateInstanceNames(request);
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingToPair,
                         ::testing::Values(NothingToPairCase{"NoComputerSystem", false, true},
                                           NothingToPairCase{"NoAccount", true, false}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(Associations, AssociatorsFromAnyAccountGiveEveryComputerSystemWithAllProperties)
{
    addServiceProcessor();
    for (std::string const account : {"USERID", "NOBODY"}) {
        Response const r = host.associators(accountPath(account), kAccountOnSystem, "", "", "",
                                            std::vector<std::string>{"Name"});
        ASSERT_TRUE(r.ok()) << r.message;
        ASSERT_EQ(r.instances.size(), 2u) << account;
        EXPECT_EQ(shown(r.instances[1], "Name"), "server-02");
        EXPECT_EQ(shown(r.instances[1], "ElementName"), "Rack server 02");
        EXPECT_EQ(r.doneCount, 0u);
    }
}

TEST_F(Associations, AssociatorsOfTheServiceHonourThePropertyList)
{
    Response const r =
        host.associators(systemPath("server-01"), kServiceAvailable, "", "", "", std::vector<std::string>{"Name"});
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(propertyNames(r.instances[0]),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName", "Name", "SystemName"}));
    EXPECT_EQ(r.doneCount, 0u);
}

TEST_F(Associations, AssociatorsToAClassNotAtTheProvidersEndGiveNothing)
{
    // The account association asked for the service association's target.
    host.serveClass(kServiceAvailable, "MgmtHwCSAcOnSystemProvider");
    Response const r = host.associators(systemPath("server-01"), kServiceAvailable, "", "", "");
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.sequence.empty());
}

struct UnpairedCase {
    char const* name;
    char const* association;
    bool names;
    char const* message;
};

class Unpaired : public Associations, public ::testing::WithParamInterface<UnpairedCase> {};

TEST_P(Unpaired, SourceClassesNoRowPairsFail)
{
    UnpairedCase const& c = GetParam();
    ObjectPathData const source = classPath(kNs, kManagementService, {{"Name", Value::ofString("x")}});
    Response const r = c.names ? host.associatorNames(source, c.association, "", "", "")
                               : host.associators(source, c.association, "", "", "");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.sequence.empty());
    ASSERT_EQ(probe.traces().size(), 1u);
    EXPECT_EQ(probe.traces()[0].level, 1);
    EXPECT_EQ(probe.traces()[0].text, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unpaired,
    ::testing::Values(UnpairedCase{"Associators", kAccountOnSystem, false, "Object Path is NULL in Associators."},
                      UnpairedCase{"AssociatorNames", kAccountOnSystem, true, "Object Path is NULL in AssociatorNames."},
                      UnpairedCase{"AlertAssociators", kServiceAffects, false, "Object Path is NULL in Associations."},
                      UnpairedCase{"AlertAssociatorNames", kServiceAffects, true,
                                   "Object Path is NULL in Associations."}),
    [](auto const& info) { return std::string(info.param.name); });

struct TargetRowCase {
    char const* name;
    char const* sourceClass;
    char const* association;
    char const* component;
    char const* text;  // nullptr: no row matches
};

class TargetClasses : public Associations, public ::testing::WithParamInterface<TargetRowCase> {};

TEST_P(TargetClasses, FollowTheTableOfPairs)
{
    addServiceProcessorWithAlerts();
    TargetRowCase const& c = GetParam();
    host.associatorNames(classPath(kNs, c.sourceClass, {{"Name", Value::ofString("x")}}), c.association, "", "",
                         "");
    std::vector<std::string> const texts = traceTexts(probe.traces());
    if (c.text == nullptr) {
        EXPECT_EQ(texts.size(), 1u);  // the failure only
        return;
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], std::string(c.component) + ": " + c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetClasses,
    ::testing::Values(
        TargetRowCase{"SystemToAccount", kComputerSystem, kAccountOnSystem, kCSAccountComponent,
                      "Target Class is MgmtHwAccount"},
        TargetRowCase{"AccountToSystem", kAccount, kAccountOnSystem, kCSAccountComponent,
                      "Target Class is MgmtHwComputerSystem"},
        TargetRowCase{"AccountToAlert", kAccount, kServiceAffects, kAlertAccountComponent,
                      "Target Class is MgmtHwOOBAlert"},
        TargetRowCase{"AlertToAccount", kAlertService, kServiceAffects, kAlertAccountComponent,
                      "Target Class is MgmtHwAcClass"},
        TargetRowCase{"SystemToService", kComputerSystem, kServiceAvailable,
                      "Association Provider: Qvo_MgmtHwServiceAvailableToElement",
                      "Target Class is Qvox_MgmtHwManagementService "},
        TargetRowCase{"ServiceToSystem", kManagementService, kServiceAvailable,
                      "Association Provider: Qvo_MgmtHwServiceAvailableToElement",
                      "Target Class is Qvox_MgmtHwComputerSystem"},
        TargetRowCase{"ClassNamesAreCaseSensitive", "qvox_mgmthwaccount", kAccountOnSystem, nullptr, nullptr},
        TargetRowCase{"AccountWithTheServiceAssociation", kAccount, kServiceAvailable, nullptr, nullptr}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(Associations, ReferencesFromAComputerSystemIgnoreTheRole)
{
    addServiceProcessor();
    ObjectPathData const source = systemPath("server-02");
    Response const r = host.references(source, kAccountOnSystem, "PartComponent");
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 3u);
    for (InstanceData const& reference : r.instances) {
        EXPECT_EQ(*reference.property("GroupComponent")->ref, source);
    }
    EXPECT_EQ(refName(r.instances[2], "PartComponent"), "MONITOR");
    EXPECT_EQ(r.doneCount, 0u);
}

TEST_F(Associations, GetInstanceBuildsEveryPairAndPicksTheOneNamed)
{
    addServiceProcessor();
    Response const names = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_EQ(names.names.size(), 6u);

    Response const found = host.getInstance(names.names[4]);
    ASSERT_TRUE(found.ok()) << found.message;
    ASSERT_EQ(found.instances.size(), 1u);
    EXPECT_EQ(refName(found.instances[0], "GroupComponent"), "server-02");
    EXPECT_EQ(refName(found.instances[0], "PartComponent"), "OPERATOR");
    EXPECT_EQ(found.doneCount, 1u);

    ObjectPathData missing = names.names[4];
    missing.keys[1].value = Value::ofRef(accountPath("NOBODY"));
    Response const none = host.getInstance(missing);
    EXPECT_TRUE(none.ok()) << none.message;
    EXPECT_EQ(none.sequence, std::vector<Response::Item>{Response::Item::Done});

    probe.clearTraces();
    Response const keyless = host.getInstance(classPath(kNs, kAccountOnSystem));
    EXPECT_EQ(keyless.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(keyless.message, "At least one key should be passed");
    EXPECT_EQ(keyless.doneCount, 1u);
    EXPECT_EQ(traceTexts(probe.traces()),
              std::vector<std::string>{std::string(kCSAccountComponent) + ": At least one key should be passed"});
}

TEST_F(Associations, EveryPathKindHasItsNamespaceAndHost)
{
    addServiceProcessorWithAlerts();
    std::string const host_ = RQ::getSystemName();
    ObjectPathData const account = accountPath("USERID");

    // Computer-system associations.
    Response const names = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_FALSE(names.names.empty());
    EXPECT_EQ(names.names[0].host, host_);
    EXPECT_EQ(names.names[0].nameSpace, kNs);
    ObjectPathData const& end = *names.names[0].key("PartComponent")->ref;
    EXPECT_EQ(end.nameSpace, kNs);
    EXPECT_EQ(end.host, "");

    Response const endNames = host.associatorNames(systemPath("server-01"), kAccountOnSystem, "", "", "");
    ASSERT_EQ(endNames.names.size(), 3u);
    EXPECT_EQ(endNames.names[0].host, host_);

    Response const references = host.references(systemPath("server-01"), kAccountOnSystem, "");
    ASSERT_EQ(references.instances.size(), 3u);
    EXPECT_EQ(references.instances[0].property("PartComponent")->ref->host, host_);
    EXPECT_EQ(references.instances[0].path.host, "");

    Response const referenceNames = host.referenceNames(account, kAccountOnSystem, "");
    ASSERT_EQ(referenceNames.names.size(), 2u);
    EXPECT_EQ(referenceNames.names[0].nameSpace, kNs);
    EXPECT_EQ(referenceNames.names[0].host, "");
    EXPECT_EQ(*referenceNames.names[0].key("PartComponent")->ref, account);

    // The account and alert service association.
    Response const alertNames = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    ASSERT_EQ(alertNames.names.size(), 3u);
    EXPECT_EQ(alertNames.names[0].host, host_);
    EXPECT_EQ(alertNames.names[0].key("AffectedElement")->ref->host, "");

    Response const accountNames = host.associatorNames(alertPath(), kServiceAffects, "", "", "");
    ASSERT_EQ(accountNames.names.size(), 3u);
    EXPECT_EQ(accountNames.names[0].host, "");
    EXPECT_EQ(accountNames.names[0].nameSpace, kNs);

    Response const alertReferences = host.referenceNames(account, kServiceAffects, "");
    ASSERT_EQ(alertReferences.names.size(), 2u);
    EXPECT_EQ(alertReferences.names[0].host, host_);
    EXPECT_EQ(alertReferences.names[0].key("AffectingElement")->ref->host, "");
}

TEST_F(Associations, AlertEnumerationsPairEveryAccountWithTheFirstAlertServiceOnly)
{
    addServiceProcessorWithAlerts();
    Response const names = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    ASSERT_TRUE(names.ok()) << names.message;
    ASSERT_EQ(names.names.size(), 3u);
    EXPECT_EQ(names.names[0].keys[0].name, "AffectedElement");
    EXPECT_EQ(refName(names.names[2], "AffectedElement"), "MONITOR");
    EXPECT_EQ(names.doneCount, 1u);

    Response const instances = host.enumerateInstances(classPath(kNs, kServiceAffects));
    ASSERT_EQ(instances.instances.size(), 3u);
    EXPECT_EQ(propertyNames(instances.instances[0]),
              (std::vector<std::string>{"AffectingElement", "AffectedElement"}));

    Response const alerts = host.associators(accountPath("USERID"), kServiceAffects, "", "", "");
    ASSERT_EQ(alerts.instances.size(), 2u);
    EXPECT_EQ(shown(alerts.instances[0], "DestinationAddress"), "192.0.2.10");

    Response const references = host.references(accountPath("USERID"), kServiceAffects, "");
    ASSERT_EQ(references.instances.size(), 2u);
    EXPECT_EQ(refName(references.instances[1], "AffectedElement"), "USERID");

    Response const accounts = host.references(alertPath(), kServiceAffects, "");
    ASSERT_EQ(accounts.instances.size(), 3u);
    EXPECT_EQ(*accounts.instances[0].property("AffectingElement")->ref, alertPath());
}

TEST_F(Associations, WithoutAnyAlertConfiguration)
{
    addServiceProcessor();
    Response const names = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    EXPECT_TRUE(names.ok()) << names.message;
    EXPECT_TRUE(names.sequence.empty());
    EXPECT_EQ(traceTexts(probe.traces()),
              std::vector<std::string>{std::string(kAlertAccountComponent) +
                                       ": ***Can't get Instances, Exiting EnumerateInstanceNames***"});

    // Alert nodes exist, but none is the service processor's.
    tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 1, 2, 3, "Other Alert Config"));
    Response const empty = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    EXPECT_EQ(empty.message, "CMPIObjectPath is NULL for OOBAlert");
    EXPECT_TRUE(empty.sequence.empty());
}

struct BuilderFailureCase {
    char const* name;
    char const* association;
    Fault fault;
    unsigned nth;
    char const* message;
};

class BuilderFailures : public Associations, public ::testing::WithParamInterface<BuilderFailureCase> {};

// A failed association instance builder is reported and completion signalled.
TEST_P(BuilderFailures, EnumInstancesReportIt)
{
    addServiceProcessorWithAlerts();
    BuilderFailureCase const& c = GetParam();
    probe.failNth(c.fault, c.nth);
    Response const r = host.enumerateInstances(classPath(kNs, c.association));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderFailures,
    ::testing::Values(
        BuilderFailureCase{"FailedUpCall", kAccountOnSystem, Fault::EnumerateInstanceNames, 1, "injected failure"},
        BuilderFailureCase{"NoComputerSystemPath", kServiceAvailable, Fault::NewObjectPath, 1,
                           "Create CMPIObjectPath failed for MgmtHwComputerSystemClass."},
        BuilderFailureCase{"NoAccountPath", kAccountOnSystem, Fault::NewObjectPath, 2, "Create CMPIObjectPath failed."},
        BuilderFailureCase{"NoAssociationPath", kAccountOnSystem, Fault::NewObjectPath, 5,
                           "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
        BuilderFailureCase{"NoAlertPath", kServiceAffects, Fault::NewObjectPath, 1, "Create CMPIObjectPath failed."}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(Associations, AFailedUpCallEndsEnumInstanceNamesWithoutCompletion)
{
    addServiceProcessor();
    probe.failNth(Fault::EnumerateInstanceNames, 1);
    Response const r = host.enumerateInstanceNames(classPath(kNs, kServiceAvailable));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "injected failure");
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_TRUE(probe.traces().empty());
}

struct PathFailureCase {
    char const* name;
    char const* association;
    unsigned nth;  // the association path's newObjectPath call
    char const* message;
    char const* component;
    char const* trace;
};

class AssociationPathFailures : public Associations, public ::testing::WithParamInterface<PathFailureCase> {};

TEST_P(AssociationPathFailures, KeepTheirStatusAndTraceTexts)
{
    addServiceProcessorWithAlerts();
    PathFailureCase const& c = GetParam();
    probe.failNth(Fault::NewObjectPath, c.nth);
    Response const r = host.enumerateInstanceNames(classPath(kNs, c.association));
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.doneCount, 0u);
    ASSERT_FALSE(probe.traces().empty());
    EXPECT_EQ(probe.traces().back().component, c.component);
    EXPECT_EQ(probe.traces().back().text, c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationPathFailures,
    ::testing::Values(PathFailureCase{"AccountOnSystem", kAccountOnSystem, 5,
                                      "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem.", kCSAccountComponent,
                                      "Create CMPIObjectPath failed for MgmtHwCSAcOnSystemAndComputerSystem."},
                      PathFailureCase{"ServiceAvailable", kServiceAvailable, 3,
                                      "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement.", kServiceComponent,
                                      "Create CMPIObjectPath failed for MgmtHwMgmtSrvcAndComputerSystem."},
                      PathFailureCase{"ServiceAffects", kServiceAffects, 6,
                                      "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement",
                                      kAlertAccountComponent, "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement."},
                      PathFailureCase{"NoComputerSystemPath", kAccountOnSystem, 1, "Create CMPIObjectPath failed.",
                                      kCSAccountComponent, "Create CMPIObjectPath failed for MgmtHwComputerSystemClass."}),
    [](auto const& info) { return std::string(info.param.name); });

struct ReferencePathCase {
    char const* name;
    char const* association;
    bool names;
    char const* message;
};

class ReferencesWithoutAssociationPath : public Associations,
                                         public ::testing::WithParamInterface<ReferencePathCase> {};

// The second newObjectPath of references is the association path: without it they fail.
TEST_P(ReferencesWithoutAssociationPath, Fail)
{
    addServiceProcessorWithAlerts();
    ReferencePathCase const& c = GetParam();
    probe.failNth(Fault::NewObjectPath, 2);
    Response const r = c.names ? host.referenceNames(accountPath("USERID"), c.association, "")
                               : host.references(accountPath("USERID"), c.association, "");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.sequence.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferencesWithoutAssociationPath,
    ::testing::Values(ReferencePathCase{"References", kAccountOnSystem, false,
                                        "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
                      ReferencePathCase{"ReferenceNames", kAccountOnSystem, true,
                                        "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
                      ReferencePathCase{"AlertReferences", kServiceAffects, false,
                                        "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement"}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace spcfg_test
