// The three association providers through the CIM host, with fixture computer systems served by
// the host in the request's namespace.
#include "SpConfigFixture.h"

#include <provcommon/ProvCommon.h>

#include <cctype>

namespace spcfg_test {
namespace {

constexpr char kAccountOnSystem[] = "Qvo_MgmtHwComputerSystemAccountOnSystem";
constexpr char kServiceAvailable[] = "Qvo_MgmtHwServiceAvailableToElement";
constexpr char kServiceAffects[] = "Qvo_MgmtHwAccountServiceAffectsElement";
constexpr char kCSAccountComponent[] = "AssociationProvider_MgmtHwCSAcOnSystemAndComputerSystem";
constexpr char kServiceComponent[] = "AssociationProvider_MgmtHwServiceAvailableToElement";
constexpr char kAlertAccountComponent[] = "AssociationProvider_MgmtHwAcAndMgmtHwOOBAlertService";

// A computer system path in the test namespace, keyed by its creation class and the given Name.
ObjectPathData systemPath(const std::string& name)
{
    return classPath(kNs, kComputerSystem,
                     {{"CreationClassName", Value::ofString(kComputerSystem)}, {"Name", Value::ofString(name)}});
}

std::string refName(const ObjectPathData& path, const char* role)
{
    // "<absent>" when the role is missing or is not a reference, so a comparison of pairs shows
    // the missing end instead of dereferencing null.
    const Value* ref = path.key(role);
    return ref != nullptr && ref->ref ? keyText(*ref->ref, "Name") : "<absent>";
}

std::string refName(const InstanceData& instance, const char* role)
{
    // The same lookup over an instance's properties rather than a path's keys.
    const Value* ref = instance.property(role);
    return ref != nullptr && ref->ref ? keyText(*ref->ref, "Name") : "<absent>";
}

std::vector<std::string> traceTexts(const std::vector<cimhost::testing::Trace>& traces)
{
    std::vector<std::string> texts;
    for (const auto& t : traces) {
        // Joined as "component: text" so one equality checks both the component and the text of
        // each trace.
        texts.push_back(t.component + ": " + t.text);
    }
    return texts;
}

class Associations : public SpConfigHost {
protected:
    void SetUp() override
    {
        // The base setup runs first; the computer-system classes are loaded before the three
        // association providers.
        SpConfigHost::SetUp();
        host.loadClasses(std::string(SPCFG_DATA) + "/computer-systems.json");
        for (const char* provider :
             {"MgmtHwCSAcOnSystemProvider", "MgmtHwSrvAvlToElmtProvider", "MgmtHwAcSrvcAfctElementProvider"}) {
            host.loadProvider(provider, SPCFG_PROVIDER);
        }
    }

    // The service processor's three accounts and two alert services.
    void addServiceProcessorWithAlerts()
    {
        addServiceProcessor();
        tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10"));
        // Alert2 takes an extra argument that Alert1 leaves at its default.
        tree.add(alertNode("/Root/Bmc/Alert2", "192.0.2.20", 0));
    }

    static ObjectPathData alertPath()
    {
        // Keyed by Name only, unlike the other end paths.
        return classPath(kNs, kAlertService, {{"Name", Value::ofString("Helmar Alert Service for BMC")}});
    }

    // An object of each end class; the answers depend on its class only.
    static ObjectPathData objectOf(const std::string& className)
    {
        // Any class not named below falls through to the management service path with its four
        // keys.
        if (className == kComputerSystem) {
            return systemPath("server-01");
        }
        if (className == kAccount) {
            return accountPath("USERID");
        }
        if (className == kAlertService) {
            return alertPath();
        }
        return classPath(kNs, kManagementService,
                         {{"CreationClassName", Value::ofString(kManagementService)},
                          {"SystemCreationClassName", Value::ofString("CIM_Service")},
                          {"SystemName", Value::ofString("BMC:-1")},
                          {"Name", Value::ofString("Management Hardware Alert Configuration 0")}});
    }
};

// ---- The roles of every association, as a CIM client sees them ---------------------------------

// One end of an association: its role and the class of the objects it names.
struct End {
    const char* role;
    const char* className;
};

// One association as a client sees it: the order of its two reference properties on instances, and
// the order of its keys on instance names, which need not agree.
struct RolesCase {
    const char* name;
    const char* association;
    // The second End is the other role; nameKeys lists these same two roles.
    End first;                         // the role set first on an instance
    End second;                        // the role set second
    std::vector<const char*> nameKeys; // the roles of an instance name, in key order
};

std::string role(const End& end)
{
    // For example "GroupComponent=Qvox_MgmtHwComputerSystem".
    return std::string(end.role) + "=" + end.className;
}

class Roles : public Associations, public ::testing::WithParamInterface<RolesCase> {};

TEST_P(Roles, NameTheirEndsInOrder)
{
    addServiceProcessorWithAlerts();
    const RolesCase& c = GetParam();
    const std::vector<std::string> instanceRoles{role(c.first), role(c.second)};

    // Every enumerated instance must carry exactly the two references, in first-then-second order.
    const Response instances = host.enumerateInstances(classPath(kNs, c.association));
    ASSERT_TRUE(instances.ok()) << instances.message;
    ASSERT_FALSE(instances.instances.empty());
    for (const InstanceData& i : instances.instances) {
        EXPECT_EQ(i.path.className, c.association);
        EXPECT_EQ(RQ::testing::referenceRoles(i.properties), instanceRoles) << "enumerate instances";
    }

    std::vector<std::string> nameRoles;
    for (const char* key : c.nameKeys) {
        // Each key is mapped to the End with that role; for AccountServiceAffectsElement this
        // gives AffectedElement=Qvox_MgmtHwAccount before
        // AffectingElement=Qvox_MgmtHwOOBAlertService, the reverse of the instance order.
        nameRoles.push_back(role(std::string(key) == c.first.role ? c.first : c.second));
    }
    const Response names = host.enumerateInstanceNames(classPath(kNs, c.association));
    ASSERT_TRUE(names.ok()) << names.message;
    ASSERT_FALSE(names.names.empty());
    for (const ObjectPathData& name : names.names) {
        EXPECT_EQ(name.className, c.association);
        EXPECT_EQ(RQ::testing::referenceRoles(name.keys), nameRoles) << "enumerate instance names";
    }

    // From an object of each end: the references name it in its own role, and the associators are
    // the objects of the other end.
    for (const End* from : {&c.first, &c.second}) {
        // The associators of an object are expected to be of the opposite end's class.
        const End& other = from == &c.first ? c.second : c.first;
        const ObjectPathData source = objectOf(from->className);
        SCOPED_TRACE(std::string("from ") + from->className);

        // An empty role puts no filter on the references.
        const Response references = host.references(source, c.association, "");
        ASSERT_TRUE(references.ok()) << references.message;
        ASSERT_FALSE(references.instances.empty());
        for (const InstanceData& i : references.instances) {
            // References keep the instance role order, and the source sits in its own role,
            // matched by Name.
            EXPECT_EQ(RQ::testing::referenceRoles(i.properties), instanceRoles) << "references";
            const Value* own = i.property(from->role);
            ASSERT_TRUE(own != nullptr && own->ref);
            EXPECT_EQ(keyText(*own->ref, "Name"), keyText(source, "Name"));
        }

        const Response associators = host.associators(source, c.association, "", "", "");
        ASSERT_TRUE(associators.ok()) << associators.message;
        ASSERT_FALSE(associators.instances.empty());
        for (const InstanceData& i : associators.instances) {
            EXPECT_EQ(i.path.className, other.className) << "associators";
        }
    }
}

// The case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, Roles,
                         ::testing::Values(RolesCase{"ComputerSystemAccountOnSystem",
                                                     "Qvo_MgmtHwComputerSystemAccountOnSystem",
                                                     {"GroupComponent", "Qvox_MgmtHwComputerSystem"},
                                                     {"PartComponent", "Qvox_MgmtHwAccount"},
                                                     {"GroupComponent", "PartComponent"}},
                                           RolesCase{"ServiceAvailableToElement",
                                                     "Qvo_MgmtHwServiceAvailableToElement",
                                                     {"UserOfService", "Qvox_MgmtHwComputerSystem"},
                                                     {"ServiceProvided", "Qvox_MgmtHwManagementService"},
                                                     {"UserOfService", "ServiceProvided"}},
                                           RolesCase{"AccountServiceAffectsElement",
                                                     "Qvo_MgmtHwAccountServiceAffectsElement",
                                                     {"AffectingElement", "Qvox_MgmtHwOOBAlertService"},
                                                     {"AffectedElement", "Qvox_MgmtHwAccount"},
                                                     {"AffectedElement", "AffectingElement"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Associations, EveryComputerSystemWithEveryAccountInOrder)
{
    addServiceProcessor();
    const Response r = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_TRUE(r.ok()) << r.message;
    // Two computer systems times three accounts make six names.
    ASSERT_EQ(r.names.size(), 6u);
    std::vector<std::string> pairs;
    for (const ObjectPathData& name : r.names) {
        pairs.push_back(refName(name, "GroupComponent") + "/" + refName(name, "PartComponent"));
    }
    // System-major order: all accounts of server-01 before those of server-02.
    EXPECT_EQ(pairs, (std::vector<std::string>{"server-01/USERID", "server-01/OPERATOR", "server-01/MONITOR",
                                               "server-02/USERID", "server-02/OPERATOR", "server-02/MONITOR"}));
    // The first key is GroupComponent, then PartComponent.
    EXPECT_EQ(r.names[0].keys[0].name, "GroupComponent");
    EXPECT_EQ(r.names[0].keys[1].name, "PartComponent");
    // Exactly one completion for the whole enumeration.
    EXPECT_EQ(r.doneCount, 1u);
}

// Which side of the pairing exists: computer systems (through the namespace) and accounts (through
// the service processor).
struct NothingToPairCase {
    const char* name;
    bool systems;
    bool accounts;
};

class NothingToPair : public Associations, public ::testing::WithParamInterface<NothingToPairCase> {};

TEST_P(NothingToPair, GivesNoPathAndCompletes)
{
    if (GetParam().accounts) {
        addServiceProcessor();
    }
    // Without systems the request goes to "root/empty", where no computer system is served;
    // without accounts the service processor is never added.
    ObjectPathData request = classPath(GetParam().systems ? kNs : "root/empty", kAccountOnSystem);
    const Response r = host.enumerateInstanceNames(request);
    EXPECT_TRUE(r.ok()) << r.message;
    // Success carries nothing but the completion.
    EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingToPair,
                         ::testing::Values(NothingToPairCase{"NoComputerSystem", false, true},
                                           NothingToPairCase{"NoAccount", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Associations, AssociatorsFromAnyAccountGiveEveryComputerSystemWithAllProperties)
{
    addServiceProcessor();
    // A known and an unknown account get the same answer, so the associators of an account do not
    // depend on which account it names.
    for (std::string const account : {"USERID", "NOBODY"}) {
        const Response r =
            host.associators(accountPath(account), kAccountOnSystem, "", "", "", std::vector<std::string>{"Name"});
        ASSERT_TRUE(r.ok()) << r.message;
        ASSERT_EQ(r.instances.size(), 2u) << account;
        EXPECT_EQ(shown(r.instances[1], "Name"), "server-02");
        EXPECT_EQ(shown(r.instances[1], "ElementName"), "Rack server 02");
        // Associators end without a completion count.
        EXPECT_EQ(r.doneCount, 0u);
    }
}

// No service processor is added; the management service comes from the system alone.
TEST_F(Associations, AssociatorsOfTheServiceHonourThePropertyList)
{
    const Response r =
        host.associators(systemPath("server-01"), kServiceAvailable, "", "", "", std::vector<std::string>{"Name"});
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    // Only the four key properties survive the Name-only property list.
    EXPECT_EQ(propertyNames(r.instances[0]),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName", "Name", "SystemName"}));
    EXPECT_EQ(r.doneCount, 0u);
}

TEST_F(Associations, AssociatorsToAClassNotAtTheProvidersEndGiveNothing)
{
    // The account association asked for the service association's target.
    host.serveClass(kServiceAvailable, "MgmtHwCSAcOnSystemProvider");
    const Response r = host.associators(systemPath("server-01"), kServiceAvailable, "", "", "");
    EXPECT_TRUE(r.ok()) << r.message;
    // That target is not an end of the account provider, so the answer is success with no item at
    // all.
    EXPECT_TRUE(r.sequence.empty());
}

// An association asked from a management service, a source class no row pairs with it.
struct UnpairedCase {
    const char* name;
    const char* association;
    bool names;
    const char* message;
};

class Unpaired : public Associations, public ::testing::WithParamInterface<UnpairedCase> {};

TEST_P(Unpaired, SourceClassesNoRowPairsFail)
{
    const UnpairedCase& c = GetParam();
    // No row pairs a management service with either association, so the target lookup yields ""
    // and the providers fail.
    const ObjectPathData source = classPath(kNs, kManagementService, {{"Name", Value::ofString("x")}});
    const Response r = c.names ? host.associatorNames(source, c.association, "", "", "")
                               : host.associators(source, c.association, "", "", "");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    // The alert provider uses one text, "Associations.", for both associators and associator
    // names.
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.sequence.empty());
    // One level-1 trace equal to the status message: the target table itself traces nothing on a
    // miss.
    ASSERT_EQ(probe.traces().size(), 1u);
    EXPECT_EQ(probe.traces()[0].level, 1);
    EXPECT_EQ(probe.traces()[0].text, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unpaired,
    ::testing::Values(
        UnpairedCase{"Associators", kAccountOnSystem, false, "Object Path is NULL in Associators."},
        UnpairedCase{"AssociatorNames", kAccountOnSystem, true, "Object Path is NULL in AssociatorNames."},
        UnpairedCase{"AlertAssociators", kServiceAffects, false, "Object Path is NULL in Associations."},
        UnpairedCase{"AlertAssociatorNames", kServiceAffects, true, "Object Path is NULL in Associations."}),
    [](const auto& info) { return std::string(info.param.name); });

struct TargetRowCase {
    const char* name;
    const char* sourceClass;
    const char* association;
    const char* component;
    // The last case has no row, so no target trace is expected.
    const char* text; // nullptr: no row matches
};

class TargetClasses : public Associations, public ::testing::WithParamInterface<TargetRowCase> {};

TEST_P(TargetClasses, FollowTheTableOfPairs)
{
    addServiceProcessorWithAlerts();
    const TargetRowCase& c = GetParam();
    // The response is not checked; only the traces the request produced matter.
    host.associatorNames(classPath(kNs, c.sourceClass, {{"Name", Value::ofString("x")}}), c.association, "", "", "");
    const std::vector<std::string> texts = traceTexts(probe.traces());
    if (c.text == nullptr) {
        // With no row matched, only the provider's failure trace remains.
        EXPECT_EQ(texts.size(), 1u); // the failure only
        return;
    }
    ASSERT_FALSE(texts.empty());
    // A matched row's trace comes first.
    EXPECT_EQ(texts[0], std::string(c.component) + ": " + c.text);
}

// The SystemToService text keeps the table's trailing space; the lower- and upper-case cases show
// the class match ignores case.
INSTANTIATE_TEST_SUITE_P(Cases, TargetClasses,
                         ::testing::Values(TargetRowCase{"SystemToAccount", kComputerSystem, kAccountOnSystem,
                                                         kCSAccountComponent, "Target Class is MgmtHwAccount"},
                                           TargetRowCase{"AccountToSystem", kAccount, kAccountOnSystem,
                                                         kCSAccountComponent, "Target Class is MgmtHwComputerSystem"},
                                           TargetRowCase{"AccountToAlert", kAccount, kServiceAffects,
                                                         kAlertAccountComponent, "Target Class is MgmtHwOOBAlert"},
                                           TargetRowCase{"AlertToAccount", kAlertService, kServiceAffects,
                                                         kAlertAccountComponent, "Target Class is MgmtHwAcClass"},
                                           TargetRowCase{"SystemToService", kComputerSystem, kServiceAvailable,
                                                         "Association Provider: Qvo_MgmtHwServiceAvailableToElement",
                                                         "Target Class is Qvox_MgmtHwManagementService "},
                                           TargetRowCase{"ServiceToSystem", kManagementService, kServiceAvailable,
                                                         "Association Provider: Qvo_MgmtHwServiceAvailableToElement",
                                                         "Target Class is Qvox_MgmtHwComputerSystem"},
                                           TargetRowCase{"SourceInLowerCase", "qvox_mgmthwaccount", kAccountOnSystem,
                                                         kCSAccountComponent, "Target Class is MgmtHwComputerSystem"},
                                           TargetRowCase{"AssociationInUpperCase", kComputerSystem,
                                                         "QVO_MGMTHWCOMPUTERSYSTEMACCOUNTONSYSTEM", kCSAccountComponent,
                                                         "Target Class is MgmtHwAccount"},
                                           TargetRowCase{"AccountWithTheServiceAssociation", kAccount,
                                                         kServiceAvailable, nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Class names compare without case: a client that spells the source class and the association
// class otherwise gets the same ends as one that spells them as declared.
TEST_F(Associations, ClassNamesInAnySpellingGiveTheSameEnds)
{
    addServiceProcessor();
    struct Spelling {
        const char* system;
        const char* account;
        const char* association;
    };
    // Each spelling respells all three classes at once: declared, lower case, upper case.
    for (const Spelling& spelling :
         {Spelling{kComputerSystem, kAccount, kAccountOnSystem},
          Spelling{"qvox_mgmthwcomputersystem", "qvox_mgmthwaccount", "qvo_mgmthwcomputersystemaccountonsystem"},
          Spelling{"QVOX_MGMTHWCOMPUTERSYSTEM", "QVOX_MGMTHWACCOUNT", "QVO_MGMTHWCOMPUTERSYSTEMACCOUNTONSYSTEM"}}) {
        ObjectPathData system = systemPath("server-02");
        // Only the path's class name is respelled; its CreationClassName key keeps the declared
        // spelling.
        system.className = spelling.system;
        ObjectPathData account = accountPath("OPERATOR");
        account.className = spelling.account;

        const Response accounts = host.associatorNames(system, spelling.association, "", "", "");
        ASSERT_TRUE(accounts.ok()) << spelling.system << ": " << accounts.message;
        std::vector<std::string> names;
        for (const ObjectPathData& name : accounts.names) {
            names.push_back(keyText(name, "Name"));
        }
        // The three accounts of the system in service-processor order.
        EXPECT_EQ(names, (std::vector<std::string>{"USERID", "OPERATOR", "MONITOR"})) << spelling.system;

        const Response systems = host.associators(account, spelling.association, "", "", "");
        ASSERT_TRUE(systems.ok()) << spelling.account << ": " << systems.message;
        // Both computer systems from any account, server-01 first.
        ASSERT_EQ(systems.instances.size(), 2u) << spelling.account;
        EXPECT_EQ(shown(systems.instances[0], "Name"), "server-01") << spelling.account;

        const Response references = host.referenceNames(system, spelling.association, "");
        ASSERT_TRUE(references.ok()) << spelling.system << ": " << references.message;
        // One reference per account, the last naming MONITOR.
        ASSERT_EQ(references.names.size(), 3u) << spelling.system;
        EXPECT_EQ(refName(references.names[2], "PartComponent"), "MONITOR") << spelling.system;
    }
}

TEST_F(Associations, ReferencesFromAComputerSystemIgnoreTheRole)
{
    addServiceProcessor();
    const ObjectPathData source = systemPath("server-02");
    // The source is a computer system yet the role asked is PartComponent; all three references
    // still come, each with the source in GroupComponent.
    const Response r = host.references(source, kAccountOnSystem, "PartComponent");
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 3u);
    for (const InstanceData& reference : r.instances) {
        // The source path comes back unchanged in GroupComponent.
        EXPECT_EQ(*reference.property("GroupComponent")->ref, source);
    }
    EXPECT_EQ(refName(r.instances[2], "PartComponent"), "MONITOR");
    EXPECT_EQ(r.doneCount, 0u);
}

TEST_F(Associations, GetInstanceBuildsEveryPairAndPicksTheOneNamed)
{
    addServiceProcessor();
    const Response names = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_EQ(names.names.size(), 6u);

    // Index 4 is the second system's second account in the system-major order: server-02/OPERATOR.
    const Response found = host.getInstance(names.names[4]);
    ASSERT_TRUE(found.ok()) << found.message;
    ASSERT_EQ(found.instances.size(), 1u);
    EXPECT_EQ(refName(found.instances[0], "GroupComponent"), "server-02");
    EXPECT_EQ(refName(found.instances[0], "PartComponent"), "OPERATOR");
    EXPECT_EQ(found.doneCount, 1u);

    ObjectPathData missing = names.names[4];
    // keys[1] is PartComponent; pointing it at an unknown account leaves no matching pair.
    missing.keys[1].value = Value::ofRef(accountPath("NOBODY"));
    const Response none = host.getInstance(missing);
    EXPECT_TRUE(none.ok()) << none.message;
    // A miss is success with only the completion.
    EXPECT_EQ(none.sequence, std::vector<Response::Item>{Response::Item::Done});

    // Cleared so the keyless request's trace is the only one checked.
    probe.clearTraces();
    const Response keyless = host.getInstance(classPath(kNs, kAccountOnSystem));
    EXPECT_EQ(keyless.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(keyless.message, "At least one key should be passed");
    // A completion is sent even on this failure.
    EXPECT_EQ(keyless.doneCount, 1u);
    EXPECT_EQ(traceTexts(probe.traces()),
              std::vector<std::string>{std::string(kCSAccountComponent) + ": At least one key should be passed"});
}

TEST_F(Associations, EveryPathKindHasItsNamespaceAndHost)
{
    addServiceProcessorWithAlerts();
    // A trailing underscore keeps this apart from the fixture's host member.
    std::string const host_ = RQ::getSystemName();
    const ObjectPathData account = accountPath("USERID");

    // Computer-system associations.
    const Response names = host.enumerateInstanceNames(classPath(kNs, kAccountOnSystem));
    ASSERT_FALSE(names.names.empty());
    // Enumerated names carry this system's host and the request namespace.
    EXPECT_EQ(names.names[0].host, host_);
    EXPECT_EQ(names.names[0].nameSpace, kNs);
    const ObjectPathData& end = *names.names[0].key("PartComponent")->ref;
    EXPECT_EQ(end.nameSpace, kNs);
    // The end references inside a name carry the namespace but no host.
    EXPECT_EQ(end.host, "");

    const Response endNames = host.associatorNames(systemPath("server-01"), kAccountOnSystem, "", "", "");
    ASSERT_EQ(endNames.names.size(), 3u);
    // Associator names from a system carry the host, as the target path is built with it.
    EXPECT_EQ(endNames.names[0].host, host_);

    const Response references = host.references(systemPath("server-01"), kAccountOnSystem, "");
    ASSERT_EQ(references.instances.size(), 3u);
    EXPECT_EQ(references.instances[0].property("PartComponent")->ref->host, host_);
    // A reference instance's own path has no host, while its account reference has one.
    EXPECT_EQ(references.instances[0].path.host, "");

    const Response referenceNames = host.referenceNames(account, kAccountOnSystem, "");
    // Two names, one for each computer system.
    ASSERT_EQ(referenceNames.names.size(), 2u);
    EXPECT_EQ(referenceNames.names[0].nameSpace, kNs);
    EXPECT_EQ(referenceNames.names[0].host, "");
    // The account end is the source path itself.
    EXPECT_EQ(*referenceNames.names[0].key("PartComponent")->ref, account);

    // The account and alert service association.
    const Response alertNames = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    ASSERT_EQ(alertNames.names.size(), 3u);
    EXPECT_EQ(alertNames.names[0].host, host_);
    // Alert names carry the host but their account reference does not.
    EXPECT_EQ(alertNames.names[0].key("AffectedElement")->ref->host, "");

    const Response accountNames = host.associatorNames(alertPath(), kServiceAffects, "", "", "");
    ASSERT_EQ(accountNames.names.size(), 3u);
    // Accounts reached from an alert service carry no host.
    EXPECT_EQ(accountNames.names[0].host, "");
    EXPECT_EQ(accountNames.names[0].nameSpace, kNs);

    const Response alertReferences = host.referenceNames(account, kServiceAffects, "");
    ASSERT_EQ(alertReferences.names.size(), 2u);
    // Two references, one per alert service; the name carries the host, its alert-service
    // reference does not.
    EXPECT_EQ(alertReferences.names[0].host, host_);
    EXPECT_EQ(alertReferences.names[0].key("AffectingElement")->ref->host, "");
}

TEST_F(Associations, AlertEnumerationsPairEveryAccountWithTheFirstAlertServiceOnly)
{
    addServiceProcessorWithAlerts();
    const Response names = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    ASSERT_TRUE(names.ok()) << names.message;
    // Three accounts paired with one alert service make three names.
    ASSERT_EQ(names.names.size(), 3u);
    // Names key AffectedElement first.
    EXPECT_EQ(names.names[0].keys[0].name, "AffectedElement");
    EXPECT_EQ(refName(names.names[2], "AffectedElement"), "MONITOR");
    EXPECT_EQ(names.doneCount, 1u);

    const Response instances = host.enumerateInstances(classPath(kNs, kServiceAffects));
    ASSERT_EQ(instances.instances.size(), 3u);
    // Instances list the references in the opposite order: AffectingElement, then AffectedElement.
    EXPECT_EQ(propertyNames(instances.instances[0]), (std::vector<std::string>{"AffectingElement", "AffectedElement"}));

    const Response alerts = host.associators(accountPath("USERID"), kServiceAffects, "", "", "");
    // Associators of an account reach both alert services, unlike the enumerations above.
    ASSERT_EQ(alerts.instances.size(), 2u);
    EXPECT_EQ(shown(alerts.instances[0], "DestinationAddress"), "192.0.2.10");

    const Response references = host.references(accountPath("USERID"), kServiceAffects, "");
    ASSERT_EQ(references.instances.size(), 2u);
    EXPECT_EQ(refName(references.instances[1], "AffectedElement"), "USERID");

    const Response accounts = host.references(alertPath(), kServiceAffects, "");
    // From the alert service, all three accounts, each naming it in AffectingElement.
    ASSERT_EQ(accounts.instances.size(), 3u);
    EXPECT_EQ(*accounts.instances[0].property("AffectingElement")->ref, alertPath());
}

TEST_F(Associations, WithoutAnyAlertConfiguration)
{
    addServiceProcessor();
    const Response names = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    EXPECT_TRUE(names.ok()) << names.message;
    // No alert configuration is success with no item and no completion, plus one trace.
    EXPECT_TRUE(names.sequence.empty());
    EXPECT_EQ(traceTexts(probe.traces()),
              std::vector<std::string>{std::string(kAlertAccountComponent) +
                                       ": ***Can't get Instances, Exiting EnumerateInstanceNames***"});

    // Alert nodes exist, but none is the service processor's.
    tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 1, 2, 3, "Other Alert Config"));
    const Response empty = host.enumerateInstanceNames(classPath(kNs, kServiceAffects));
    // The message is expected although the response is not checked for success.
    EXPECT_EQ(empty.message, "CMPIObjectPath is NULL for OOBAlert");
    EXPECT_TRUE(empty.sequence.empty());
}

struct BuilderFailureCase {
    const char* name;
    const char* association;
    // Which broker call to fail, and nth picks which occurrence of it (1-based).
    Fault fault;
    unsigned nth;
    const char* message;
};

class BuilderFailures : public Associations, public ::testing::WithParamInterface<BuilderFailureCase> {};

// A failed association instance builder is reported and completion signalled.
TEST_P(BuilderFailures, EnumInstancesReportIt)
{
    addServiceProcessorWithAlerts();
    const BuilderFailureCase& c = GetParam();
    // Must be armed before the request so the counted calls are the request's own.
    probe.failNth(c.fault, c.nth);
    const Response r = host.enumerateInstances(classPath(kNs, c.association));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    // Enumerating instances still signals completion after a builder failure.
    EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done});
}

// The counts place each fault: for the account association the second newObjectPath builds an
// account path and the fifth the association path, as the messages show.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderFailures,
    ::testing::Values(
        BuilderFailureCase{"FailedUpCall", kAccountOnSystem, Fault::EnumerateInstanceNames, 1, "injected failure"},
        BuilderFailureCase{"NoComputerSystemPath", kServiceAvailable, Fault::NewObjectPath, 1,
                           "Create CMPIObjectPath failed for MgmtHwComputerSystemClass."},
        BuilderFailureCase{"NoAccountPath", kAccountOnSystem, Fault::NewObjectPath, 2, "Create CMPIObjectPath failed."},
        BuilderFailureCase{"NoAssociationPath", kAccountOnSystem, Fault::NewObjectPath, 5,
                           "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
        BuilderFailureCase{"NoAlertPath", kServiceAffects, Fault::NewObjectPath, 1, "Create CMPIObjectPath failed."},
        BuilderFailureCase{"NoSecondComputerSystem", kAccountOnSystem, Fault::EnumerationNext, 2, "injected failure"},
        BuilderFailureCase{"NoFirstComputerSystem", kServiceAvailable, Fault::EnumerationNext, 1, "injected failure"}),
    [](const auto& info) { return std::string(info.param.name); });

// No alert service of the service processor leaves nothing to pair: success without an instance,
// completed, with the builder's trace. Alert nodes of another description are no alert service.
TEST_F(Associations, NoAlertServiceToPairIsNoFailure)
{
    addServiceProcessor();
    const std::string trace =
        std::string(kAlertAccountComponent) + ": ***Can't get COP, Exiting MgmtHwAcSrvcAfctElementCMPIInstances***";
    // A fully keyed pair of the first account and the alert service.
    const ObjectPathData pair = classPath(
        kNs, kServiceAffects,
        {{"AffectedElement", Value::ofRef(accountPath("USERID"))}, {"AffectingElement", Value::ofRef(alertPath())}});
    // The second pass adds an alert node of another description and keeps it.
    for (const bool otherAlertNode : {false, true}) {
        SCOPED_TRACE(otherAlertNode ? "an alert node of another description" : "no alert node");
        if (otherAlertNode) {
            tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10", 1, 2, 3, "Other Alert Config"));
        }
        // Cleared per pass so each pass sees only its own trace.
        probe.clearTraces();
        const Response all = host.enumerateInstances(classPath(kNs, kServiceAffects));
        EXPECT_TRUE(all.ok()) << all.message;
        EXPECT_EQ(all.sequence, std::vector<Response::Item>{Response::Item::Done});
        // The builder's single trace, with no failure status.
        EXPECT_EQ(traceTexts(probe.traces()), std::vector<std::string>{trace});

        const Response one = host.getInstance(pair);
        EXPECT_TRUE(one.ok()) << one.message;
        EXPECT_EQ(one.sequence, std::vector<Response::Item>{Response::Item::Done});
    }
}

// OpenPegasus hands every element of an up-call enumeration with the null-value flag set beside a
// valid reference or instance; a null element names nothing. Two computer systems and three
// accounts give six pairs.
struct FlaggedCase {
    const char* name;
    const char* association;
    size_t count;
    // The request to send; the capture-less lambdas below convert to this pointer.
    Response (*request)(cimhost::CimHost& host, const char* association);
};

class FlaggedElements : public Associations, public ::testing::WithParamInterface<FlaggedCase> {};

TEST_P(FlaggedElements, AreEveryComputerSystem)
{
    addServiceProcessor();
    // Every up-call element comes with the flags of this call set, the case the comment above
    // describes.
    probe.handUpCallElements({true, true});
    const FlaggedCase& c = GetParam();
    const Response r = c.request(host, c.association);
    ASSERT_TRUE(r.ok()) << r.message;
    // Names and instances are summed so one count fits every kind of request; associators from an
    // account give the two computer systems.
    EXPECT_EQ(r.names.size() + r.instances.size(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlaggedElements,
    ::testing::Values(
        FlaggedCase{"AccountNames", kAccountOnSystem, 6,
                    [](cimhost::CimHost& h, const char* a) { return h.enumerateInstanceNames(classPath(kNs, a)); }},
        FlaggedCase{"AccountInstances", kAccountOnSystem, 6,
                    [](cimhost::CimHost& h, const char* a) { return h.enumerateInstances(classPath(kNs, a)); }},
        FlaggedCase{"ServiceInstances", kServiceAvailable, 2,
                    [](cimhost::CimHost& h, const char* a) { return h.enumerateInstances(classPath(kNs, a)); }},
        FlaggedCase{
            "Associators", kAccountOnSystem, 2,
            [](cimhost::CimHost& h, const char* a) { return h.associators(accountPath("USERID"), a, "", "", ""); }},
        FlaggedCase{
            "AssociatorNames", kAccountOnSystem, 2,
            [](cimhost::CimHost& h, const char* a) { return h.associatorNames(accountPath("USERID"), a, "", "", ""); }},
        FlaggedCase{"References", kAccountOnSystem, 2,
                    [](cimhost::CimHost& h, const char* a) { return h.references(accountPath("USERID"), a, ""); }},
        FlaggedCase{"GetInstance", kAccountOnSystem, 1,
                    [](cimhost::CimHost& h, const char* a) {
                        // One fully keyed pair of server-02 and MONITOR, expected to come back
                        // once.
                        return h.getInstance(classPath(kNs, a,
                                                       {{"GroupComponent", Value::ofRef(systemPath("server-02"))},
                                                        {"PartComponent", Value::ofRef(accountPath("MONITOR"))}}));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Associations, AFailedUpCallEndsEnumInstanceNamesWithoutCompletion)
{
    addServiceProcessor();
    // The first up-call enumeration fails.
    probe.failNth(Fault::EnumerateInstanceNames, 1);
    const Response r = host.enumerateInstanceNames(classPath(kNs, kServiceAvailable));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "injected failure");
    // Enumerating names fails with neither completion nor trace, unlike the instance enumeration
    // in BuilderFailures.
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_TRUE(probe.traces().empty());
}

struct PathFailureCase {
    const char* name;
    const char* association;
    // For the alert association the count includes the alert services' paths.
    unsigned nth; // the association path's newObjectPath call
    const char* message;
    const char* component;
    const char* trace;
};

class AssociationPathFailures : public Associations, public ::testing::WithParamInterface<PathFailureCase> {};

TEST_P(AssociationPathFailures, KeepTheirStatusAndTraceTexts)
{
    addServiceProcessorWithAlerts();
    const PathFailureCase& c = GetParam();
    probe.failNth(Fault::NewObjectPath, c.nth);
    const Response r = host.enumerateInstanceNames(classPath(kNs, c.association));
    EXPECT_EQ(r.message, c.message);
    // No completion on these failures.
    EXPECT_EQ(r.doneCount, 0u);
    ASSERT_FALSE(probe.traces().empty());
    // The last trace's component and text can differ from the status; for the alert association
    // the status text lacks the final period.
    EXPECT_EQ(probe.traces().back().component, c.component);
    EXPECT_EQ(probe.traces().back().text, c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationPathFailures,
    ::testing::Values(
        PathFailureCase{"AccountOnSystem", kAccountOnSystem, 5, "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem.",
                        kCSAccountComponent, "Create CMPIObjectPath failed for MgmtHwCSAcOnSystemAndComputerSystem."},
        PathFailureCase{"ServiceAvailable", kServiceAvailable, 3,
                        "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement.", kServiceComponent,
                        "Create CMPIObjectPath failed for MgmtHwMgmtSrvcAndComputerSystem."},
        PathFailureCase{"ServiceAffects", kServiceAffects, 6,
                        "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement", kAlertAccountComponent,
                        "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement."},
        PathFailureCase{"NoComputerSystemPath", kAccountOnSystem, 1, "Create CMPIObjectPath failed.",
                        kCSAccountComponent, "Create CMPIObjectPath failed for MgmtHwComputerSystemClass."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Failure texts: the status a client gets and the trace (level 1) the provider sends --------

enum class Operation { Names, Instances, Get, AssociatorNames, References, ReferenceNames };

struct FailureTextCase {
    const char* name;
    Operation operation;
    const char* association;
    const char* source;    // the class of the source object (association requests)
    unsigned pathFault;    // the newObjectPath call that fails (0: none); the two alert services' paths
                           // are the first two of the alert association
    const char* message;   // of the status, code 1
    const char* component; // of the last trace
    const char* trace;     // its text
};

class FailureTexts : public Associations, public ::testing::WithParamInterface<FailureTextCase> {
protected:
    // The source object is built for every case, though only the association operations use it.
    Response run(const FailureTextCase& c)
    {
        const ObjectPathData source = objectOf(c.source);
        switch (c.operation) {
        case Operation::Names: return host.enumerateInstanceNames(classPath(kNs, c.association));
        case Operation::Instances: return host.enumerateInstances(classPath(kNs, c.association));
        // A keyless path, so the provider's key guard answers.
        case Operation::Get: return host.getInstance(classPath(kNs, c.association));
        case Operation::AssociatorNames: return host.associatorNames(source, c.association, "", "", "");
        case Operation::References: return host.references(source, c.association, "");
        case Operation::ReferenceNames: return host.referenceNames(source, c.association, "");
        }
        // Reached only for a value outside the enumeration.
        return {};
    }
};

TEST_P(FailureTexts, ReachTheClientAndTheTrace)
{
    addServiceProcessorWithAlerts();
    const FailureTextCase& c = GetParam();
    // Zero arms no fault.
    if (c.pathFault != 0) {
        probe.failNth(Fault::NewObjectPath, c.pathFault);
    }
    const Response r = run(c);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    // The last trace is the failure's, sent at level 1.
    const auto traces = probe.traces();
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.back().level, 1);
    EXPECT_EQ(traces.back().component, c.component);
    EXPECT_EQ(traces.back().text, c.trace);
}

// The status text shared by every plain path failure.
constexpr char kNoPath[] = "Create CMPIObjectPath failed.";

// Status and trace differ per case; each pair is compared literally, trailing periods and
// asterisks included.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTexts,
    ::testing::Values(
        FailureTextCase{"AccountPathsOfNames", Operation::Names, kAccountOnSystem, kComputerSystem, 2, kNoPath,
                        kCSAccountComponent, "***Can't get MgmtHwAccount COPs, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"ServicePathsOfNames", Operation::Names, kServiceAvailable, kComputerSystem, 2, kNoPath,
                        kServiceComponent, "***Can't get MgmtHwMgmtService COPs, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"AccountPathsOfAlertNames", Operation::Names, kServiceAffects, kAccount, 3, kNoPath,
                        kAlertAccountComponent, "***Can't get Instances, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"AccountPathsOfInstances", Operation::Instances, kAccountOnSystem, kComputerSystem, 2, kNoPath,
                        kCSAccountComponent, "***Can't get Instances, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"ServiceAssociationPathOfInstances", Operation::Instances, kServiceAvailable, kComputerSystem,
                        3, "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement.", kServiceComponent,
                        "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement."},
        FailureTextCase{"AlertPathsOfAlertInstances", Operation::Instances, kServiceAffects, kAccount, 1, kNoPath,
                        kAlertAccountComponent, "***Can't get COP, Exiting MgmtHwAcSrvcAfctElementCMPIInstances***"},
        FailureTextCase{"AccountPathsOfAlertInstances", Operation::Instances, kServiceAffects, kAccount, 3, kNoPath,
                        kAlertAccountComponent, "***Can't get COPs, Exiting MgmtHwAcSrvcAfctElementCMPIInstances***"},
        FailureTextCase{"KeyGuard", Operation::Get, kServiceAffects, kAccount, 0, "At least one key should be passed",
                        kAlertAccountComponent, "At least one key should be passed"},
        FailureTextCase{"AccountPathsOfAssociatorNames", Operation::AssociatorNames, kAccountOnSystem, kComputerSystem,
                        2, kNoPath, kCSAccountComponent,
                        "*** Can't get NetworkCard COPs, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"AccountPathsOfReferences", Operation::References, kAccountOnSystem, kComputerSystem, 3,
                        kNoPath, kCSAccountComponent, "*** Can't get COPs, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"AccountPathsOfReferenceNames", Operation::ReferenceNames, kAccountOnSystem, kComputerSystem, 3,
                        kNoPath, kCSAccountComponent,
                        "*** Can't get NetworkCard COPs, Exiting EnumerateInstanceNames***"},
        FailureTextCase{"UnpairedReferences", Operation::References, kAccountOnSystem, kManagementService, 0,
                        "Object Path is NULL in References.", kCSAccountComponent,
                        "Object Path is NULL in References."},
        FailureTextCase{"UnpairedReferenceNames", Operation::ReferenceNames, kServiceAffects, kComputerSystem, 0,
                        "Object Path is NULL in ReferenceNames.", kAlertAccountComponent,
                        "Object Path is NULL in ReferenceNames."}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReferencePathCase {
    const char* name;
    const char* association;
    bool names;
    const char* message;
};

class ReferencesWithoutAssociationPath : public Associations,
                                         public ::testing::WithParamInterface<ReferencePathCase> {};

// The second newObjectPath of references is the association path: without it they fail.
TEST_P(ReferencesWithoutAssociationPath, Fail)
{
    addServiceProcessorWithAlerts();
    const ReferencePathCase& c = GetParam();
    // The second call, the association path, fails.
    probe.failNth(Fault::NewObjectPath, 2);
    const Response r = c.names ? host.referenceNames(accountPath("USERID"), c.association, "")
                               : host.references(accountPath("USERID"), c.association, "");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    // Neither completion nor any item reaches the client.
    EXPECT_TRUE(r.sequence.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferencesWithoutAssociationPath,
                         ::testing::Values(ReferencePathCase{"References", kAccountOnSystem, false,
                                                             "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
                                           ReferencePathCase{"ReferenceNames", kAccountOnSystem, true,
                                                             "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."},
                                           ReferencePathCase{
                                               "AlertReferences", kServiceAffects, false,
                                               "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With only the library's own class file (no sample of the computer systems), the computer system
// is a class the server knows: the computer-system associations answer success with nothing.
TEST_F(SpConfigHost, ShippedClassesServeTheComputerSystemAssociations)
{
    // Without the computer-systems sample, and only the two computer-system providers.
    for (const char* provider : {"MgmtHwCSAcOnSystemProvider", "MgmtHwSrvAvlToElmtProvider"}) {
        host.loadProvider(provider, SPCFG_PROVIDER);
    }
    addServiceProcessor();
    for (const char* association : {kAccountOnSystem, kServiceAvailable}) {
        const Response r = host.enumerateInstanceNames(classPath(kNs, association));
        EXPECT_TRUE(r.ok()) << association << ": " << r.message;
        // Success with only the completion, for each association.
        EXPECT_EQ(r.sequence, std::vector<Response::Item>{Response::Item::Done}) << association;
    }
    const Response r = host.associators(accountPath("USERID"), kAccountOnSystem, "", "", "");
    EXPECT_TRUE(r.ok()) << r.message;
    // Associators from an account give nothing here.
    EXPECT_TRUE(r.instances.empty());
}

// Class names compare without case for every association and each of its ends: the source
// object's class and the association spelt in lower or upper case give the ends and references
// of the declared spelling.
struct SpelledEnd {
    const char* name;
    const char* association;
    const char* sourceClass;
};

class SpelledEnds : public Associations, public ::testing::WithParamInterface<SpelledEnd> {};

std::string spelt(std::string text, bool upper)
{
    for (char& ch : text) {
        // Through unsigned char, since passing a negative char value to toupper or tolower is
        // undefined.
        ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch))
                                     : std::tolower(static_cast<unsigned char>(ch)));
    }
    return text;
}

TEST_P(SpelledEnds, AreThoseOfTheDeclaredSpelling)
{
    addServiceProcessorWithAlerts();
    const SpelledEnd& c = GetParam();
    // The answers in the declared spelling are the reference.
    const ObjectPathData source = objectOf(c.sourceClass);
    const Response ends = host.associatorNames(source, c.association, "", "", "");
    ASSERT_TRUE(ends.ok()) << ends.message;
    ASSERT_FALSE(ends.names.empty());
    const Response references = host.referenceNames(source, c.association, "");
    ASSERT_TRUE(references.ok()) << references.message;
    // One reference per associated end.
    ASSERT_EQ(references.names.size(), ends.names.size());

    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper case" : "lower case");
        ObjectPathData spelled = source;
        // Only the source class is respelled; the keys stay as declared.
        spelled.className = spelt(c.sourceClass, upper);
        std::string const association = spelt(c.association, upper);
        const Response spelledEnds = host.associatorNames(spelled, association, "", "", "");
        ASSERT_TRUE(spelledEnds.ok()) << spelledEnds.message;
        // Respelled requests must give the same names, element for element and in order.
        EXPECT_EQ(spelledEnds.names, ends.names);
        const Response spelledReferences = host.referenceNames(spelled, association, "");
        ASSERT_TRUE(spelledReferences.ok()) << spelledReferences.message;
        EXPECT_EQ(spelledReferences.names, references.names);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpelledEnds,
                         ::testing::Values(SpelledEnd{"AccountToAlertService", kServiceAffects, kAccount},
                                           SpelledEnd{"AlertServiceToAccount", kServiceAffects, kAlertService},
                                           SpelledEnd{"SystemToManagementService", kServiceAvailable, kComputerSystem},
                                           SpelledEnd{"ManagementServiceToSystem", kServiceAvailable,
                                                      kManagementService},
                                           SpelledEnd{"SystemToAccount", kAccountOnSystem, kComputerSystem},
                                           SpelledEnd{"AccountToSystem", kAccountOnSystem, kAccount}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace spcfg_test
