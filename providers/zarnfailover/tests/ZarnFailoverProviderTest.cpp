// The fabric failover provider loaded by the CIM host through its factory export, as a CIM server
// loads it: filters, enabling, the UUID cache in the data folder and the indication delivered.
// The suite runs with QV_DATA_DIR naming its own data folder (without a closing separator) and a
// resource library whose failover text is longer than an indication carries.
#include "ZarnFailoverThread.h"

#include <cimhost/testing/HostTesting.h>
#include <ktlogger/LogCapture.h>
#include <providercommon/testing/LogEvents.h>
#include <providercommon/testing/ProviderTest.h>

#include <qv/winsock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using cimhost::CimHost;
using cimhost::InstanceData;
using cimhost::Response;
using cimhost::Value;
using cimhost::testing::classPath;
using cimhost::testing::Fault;
using cimhost::testing::HostProbe;
using namespace RQ::testing;
using RQ::ZarnFailoverAdapterComposite::CheckTime;

constexpr char kProvider[] = "ZarnFailoverAdapterProvider";
constexpr char kClass[] = "QvoLMR_ZarnFailoverAdapter";
constexpr char kNs[] = "root/qvorq";
constexpr char kUuidA[] = "4C4C4544-0042-3510-8052-B4C04F384D32";
constexpr char kUuidB[] = "4C4C4544-0047-3610-8031-C7C04F395A11";
constexpr char kIface[] = "ZarnFailoverAdapterProvider";
constexpr char kSteps[] = "ZarnFailoverIndication";
constexpr char kScope[] = "RQ::ZarnFailoverAdapterComposite::";
// How long a test waits at most for the provider's check; it ends long before unless hung.
constexpr std::chrono::seconds kThreadLimit{60};

std::string fn(const char* name)
{
    return std::string(kScope) + name;
}

stdfs::path dataFolder()
{
    const char* folder = std::getenv("QV_DATA_DIR");
    return folder != nullptr ? stdfs::path(folder) : stdfs::temp_directory_path() / "failover-data";
}

stdfs::path cacheFile()
{
    return dataFolder() / "chuuid_cache.dat";
}

std::optional<std::string> cached()
{
    std::ifstream in(cacheFile(), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void cache(const std::optional<std::string>& text)
{
    std::error_code ignored;
    stdfs::remove(cacheFile(), ignored);
    if (text) {
        std::ofstream(cacheFile(), std::ios::binary) << *text;
    }
}

std::string hostName()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    char buffer[1024] = {};
    std::string name = gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "";
    WSACleanup();
    return name;
}

// A computer system of root/qvose; an empty UUID is a null one.
InstanceData computerSystem(const std::string& uuid, int index)
{
    InstanceData system;
    system.path = classPath("root/qvose", "QvoRQ_ComputerSystem");
    system.properties = {{"CreationClassName", Value::ofString("QvoRQ_ComputerSystem")},
                         {"Name", Value::ofString("server" + std::to_string(index))},
                         {"UUID", uuid.empty() ? Value::null(CMPI_string) : Value::ofString(uuid)}};
    return system;
}

// One CIM host with the provider loaded and the computer systems given, as a CIM server serves a
// subscription: the filter is activated, then indications are enabled.
class Server : public ProviderHost {
public:
    explicit Server(const std::vector<std::string>& uuids, const char* library = FAILOVER_PROVIDER)
    {
        load(FAILOVER_CLASSES, library, {kProvider});
        for (std::size_t i = 0; i < uuids.size(); ++i) {
            host.addFixture(computerSystem(uuids[i], static_cast<int>(i)));
        }
    }

    Response activate(const std::string& className = kClass)
    {
        return host.activateFilter(classPath(kNs, className), true);
    }
    Response disable() { return host.disableIndications(kClass); }
    Response deactivate(const std::string& className = kClass)
    {
        return host.deActivateFilter(classPath(kNs, className), true);
    }
    // Enables indications and waits for the check the provider runs on its own thread.
    Response enable(const std::string& className = kClass)
    {
        const Response r = host.enableIndications(className);
        EXPECT_TRUE(host.awaitEnableThreads(kThreadLimit)) << "the provider's check did not end";
        return r;
    }
    std::size_t delivered() const { return host.deliveredIndications().size(); }
};

class Failover : public ::testing::Test {
protected:
    void SetUp() override
    {
        stdfs::create_directories(dataFolder());
        cache(std::nullopt);
    }
    void TearDown() override { cache(std::nullopt); }
};

// The time of the check's waits as a test lets it pass. Every wait is noted; a held wait lasts
// until the test lets it pass or the check is stopped, any other passes at once.
class TestTime : public CheckTime {
public:
    enum class Outcome { Passed, Stopped };

    bool pass(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds time,
              const std::function<bool()>& stopped) override
    {
        std::unique_lock<std::mutex> own(mutex_);
        waits_.push_back(time);
        if (holding_) {
            current_ = {&wake, lock.mutex()};
            letPass_ = false;
            changed_.notify_all();
            own.unlock();
            wake.wait(lock, [&] { return stopped() || letPass_; });
            own.lock();
            current_ = {};
        }
        const bool passed = !stopped();
        outcomes_.push_back(passed ? Outcome::Passed : Outcome::Stopped);
        changed_.notify_all();
        return passed;
    }

    // From now on waits are held (or pass at once).
    void hold(bool holding)
    {
        std::lock_guard<std::mutex> own(mutex_);
        holding_ = holding;
    }
    // The held wait now running passes.
    void letPass()
    {
        Waiting waiting;
        {
            std::lock_guard<std::mutex> own(mutex_);
            waiting = current_;
        }
        if (waiting.wake != nullptr) {
            std::lock_guard<std::mutex> check(*waiting.mutex);
            letPass_ = true;
            waiting.wake->notify_all();
        }
    }
    // Waits until the check is in its nth wait, held.
    bool awaitWaiting(std::size_t n)
    {
        std::unique_lock<std::mutex> own(mutex_);
        return changed_.wait_for(own, kThreadLimit, [&] { return waits_.size() >= n && current_.wake != nullptr; });
    }
    // Waits until n waits have ended.
    bool awaitEnded(std::size_t n)
    {
        std::unique_lock<std::mutex> own(mutex_);
        return changed_.wait_for(own, kThreadLimit, [&] { return outcomes_.size() >= n; });
    }
    std::vector<std::chrono::milliseconds> waits() const
    {
        std::lock_guard<std::mutex> own(mutex_);
        return waits_;
    }
    std::vector<Outcome> outcomes() const
    {
        std::lock_guard<std::mutex> own(mutex_);
        return outcomes_;
    }

private:
    struct Waiting {
        std::condition_variable* wake = nullptr;
        std::mutex* mutex = nullptr;
    };
    mutable std::mutex mutex_; // taken after the check's own, never before it
    std::condition_variable changed_;
    bool holding_ = false;
    Waiting current_;
    bool letPass_ = false; // under the check's mutex
    std::vector<std::chrono::milliseconds> waits_;
    std::vector<Outcome> outcomes_;
};

using Outcome = TestTime::Outcome;

// Servers of the library's test build, with its seams in place: the check's waits pass by `time`,
// and a disable runs `beforeStop` once it has cleared its flag, before it stops the check.
class FailoverSeams : public Failover {
protected:
    std::unique_ptr<Server> start(const std::vector<std::string>& uuids,
                                  cimhost::ServerModel model = cimhost::ServerModel::Pegasus)
    {
        auto server = std::make_unique<Server>(uuids, FAILOVER_SEAMS_PROVIDER);
        server->host.serveAs({model, std::chrono::seconds(20)});
        using UseSeams = void (*)(CheckTime*, void (*)(void*), void*);
        auto useSeams =
            reinterpret_cast<UseSeams>(server->probe.providerExport(kProvider, "ZarnFailoverAdapterProvider_UseSeams"));
        EXPECT_NE(useSeams, nullptr);
        if (useSeams != nullptr) {
            useSeams(&time, &FailoverSeams::runBeforeStop, this);
        }
        return server;
    }

    TestTime time;
    std::function<void()> beforeStop;

private:
    static void runBeforeStop(void* self)
    {
        auto* fixture = static_cast<FailoverSeams*>(self);
        if (fixture->beforeStop) {
            fixture->beforeStop();
        }
    }
};

// Enables indications as a server serves them, with the provider's up-call answered only once the
// enable has returned (with providers in the server's process nothing else keeps it back), and
// waits for the provider's check.
Response enableAsServed(Server& server)
{
    server.probe.hold(Fault::EnumerateInstances);
    const Response r = server.host.enableIndications(kClass);
    server.probe.release(Fault::EnumerateInstances);
    EXPECT_TRUE(server.host.awaitEnableThreads(kThreadLimit)) << "the provider's check did not end";
    return r;
}

// The cache file is the data folder joined with its name, whatever the folder setting ends with.
TEST_F(Failover, CacheIsTheFileOfTheDataFolder)
{
    Server server({kUuidA});
    ASSERT_TRUE(server.activate().ok());
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    stdfs::path const folder = dataFolder();
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder.parent_path())) {
        std::string const name = entry.path().filename().string();
        EXPECT_EQ(name.find("chuuid_cache"), std::string::npos) << "written beside the folder: " << name;
    }
}

// A filter names the class by its path; a class that is neither ours nor one ours derives from is
// refused with 7 and no message, and the refused activation saves nothing (a later enable makes no
// up-call).
struct FilterCase {
    const char* label;
    bool activation;
    const char* className;
};

class RefusedFilter : public Failover, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RefusedFilter, IsNotSupported)
{
    Server server({kUuidA});
    server.host.serveClass("QvoLMR_OtherAlert", kProvider);
    KTLog::testing::LogCapture log;
    const FilterCase& c = GetParam();
    const Response r = c.activation ? server.activate(c.className) : server.deactivate(c.className);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_FALSE(r.hasMessage);

    std::string const function =
        fn(c.activation ? "ZarnFailoverAdapter_ActivateFilter" : "ZarnFailoverAdapter_DeActivateFilter");
    std::string const getId = fn("getZarnFailoverIndicationId");
    const int entry = c.activation ? 90 : 130;
    const int name = c.activation ? 95 : 134;
    const int refusal = c.activation ? 100 : 139;
    std::string const text =
        c.activation ? "The Given Class does not support indication" : "The Given Class does not support Indication";
    const Events expected = providerEntry(function, kIface, entry) +
                            Events{variable(function, kIface, name, "className", c.className),
                                   entering(getId, kSteps, 40), variable(getId, kSteps, 46, "classname", c.className),
                                   variable(getId, kSteps, 52, "indicationClassId", "15"),
                                   message(function, kIface, refusal, kFailure, text)} +
                            providerExit(function, kIface, refusal + 1);
    EXPECT_EQ(loggedEvents(log.events()), expected);

    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.probe.calls(Fault::EnumerateInstances), 0u);
    EXPECT_EQ(cached(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Failover, RefusedFilter,
                         ::testing::Values(FilterCase{"ActivateOtherClass", true, "QvoLMR_OtherAlert"},
                                           FilterCase{"DeactivateOtherClass", false, "QvoLMR_OtherAlert"}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return std::string(info.param.label);
                         });

// Class names compare without case: a filter that spells the class otherwise is the class's own.
// Its activation saves the pair (the enable up-calls and caches the UUID), and its deactivation is
// accepted too.
TEST_F(Failover, FilterOfTheClassInAnotherSpellingIsAccepted)
{
    for (const char* spelling : {"qvolmr_zarnfailoveradapter", "QVOLMR_ZARNFAILOVERADAPTER"}) {
        cache(std::nullopt);
        Server server({kUuidA});
        const Response activated = server.activate(spelling);
        EXPECT_EQ(activated.rc, CMPI_RC_OK) << spelling;
        ASSERT_TRUE(server.enable().ok()) << spelling;
        EXPECT_EQ(server.probe.calls(Fault::EnumerateInstances), 1u) << spelling;
        EXPECT_EQ(cached(), std::optional<std::string>(kUuidA)) << spelling;
        EXPECT_EQ(server.deactivate(spelling).rc, CMPI_RC_OK) << spelling;
    }
}

// A management server subscribes to a class ours derives from (the DMTF alert indication, or any
// indication) and asks every provider of a subclass to serve the filter: ours takes it, and a
// changed UUID reaches that subscription.
class SuperclassFilter : public Failover, public ::testing::WithParamInterface<const char*> {};

TEST_P(SuperclassFilter, IsServed)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    const char* superclass = GetParam();
    const Response activated = server.host.activateFilter(classPath(kNs, superclass), true);
    ASSERT_TRUE(activated.ok()) << cimhost::statusName(activated.rc);
    ASSERT_TRUE(server.enable(superclass).ok());
    ASSERT_EQ(server.delivered(), 1u);
    EXPECT_EQ(server.host.deliveredIndications()[0].second.path.className, kClass);
    EXPECT_TRUE(server.host.disableIndications(superclass).ok());
    EXPECT_TRUE(server.host.deActivateFilter(classPath(kNs, superclass), true).ok());
}

INSTANTIATE_TEST_SUITE_P(Failover, SuperclassFilter,
                         ::testing::Values("CIM_AlertIndication", "CIM_ProcessIndication", "cim_indication"));

// The class that a standard server knows from the DMTF schema: an alert indication.
TEST_F(Failover, ClassIsAnAlertIndication)
{
    CimHost host;
    host.loadClasses(FAILOVER_CLASSES);
    EXPECT_TRUE(host.classes().isA(kClass, "CIM_AlertIndication"));
    EXPECT_TRUE(host.classes().isA(kClass, "CIM_ProcessIndication"));
    const cimhost::ClassDef* indication = host.classes().find(kClass);
    ASSERT_NE(indication, nullptr);
    EXPECT_TRUE(indication->indication);
    for (const char* alertProperty : {"AlertType", "PerceivedSeverity", "ProbableCause", "AlertingManagedElement"}) {
        EXPECT_NE(indication->property(alertProperty), nullptr) << alertProperty;
    }
}

// Activation of the class: its traces, and the context it keeps.
TEST_F(Failover, ActivationKeepsOnePreparedContext)
{
    Server server({kUuidA});
    KTLog::testing::LogCapture log;
    ASSERT_TRUE(server.activate().ok());
    std::string const function = fn("ZarnFailoverAdapter_ActivateFilter");
    std::string const getId = fn("getZarnFailoverIndicationId");
    const Events expected =
        providerEntry(function, kIface, 90) +
        Events{
            variable(function, kIface, 95, "className", kClass), entering(getId, kSteps, 40),
            variable(getId, kSteps, 46, "classname", kClass),    variable(getId, kSteps, 52, "indicationClassId", "1"),
            entering(fn("saveIndicationContext"), kSteps, 60),   entering(fn("subscribeforEvent"), kSteps, 75)} +
        providerExit(function, kIface, 118);
    EXPECT_EQ(loggedEvents(log.events()), expected);

    // Each later activation gives the context it replaces back to the broker.
    ASSERT_TRUE(server.activate().ok());
    ASSERT_TRUE(server.activate().ok());
    EXPECT_EQ(server.probe.preparedContexts(), 1u);
}

TEST_F(Failover, EnableBeforeActivationDoesNothing)
{
    Server server({kUuidB});
    cache(std::string(kUuidA));
    KTLog::testing::LogCapture log;
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.probe.calls(Fault::EnumerateInstances), 0u);
    EXPECT_EQ(server.delivered(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    std::string const function = fn("ZarnFailoverAdapter_EnableIndications");
    std::string const enable = fn("setZarnFailoverEnable");
    const Events expected =
        providerEntry(function, kIface, 165) +
        Events{entering(enable, kSteps, 110), variable(enable, kSteps, 114, "_enabledZarnFailover", "1"),
               exiting(enable, kSteps, 170)} +
        providerExit(function, kIface, 170);
    EXPECT_EQ(loggedEvents(log.events()), expected);
}

// One enable after activation, from the cache before to the cache after: the computer systems in
// their enumeration order (an empty UUID is null), the indications sent.
struct EnableCase {
    const char* label;
    std::optional<std::string> before;
    std::vector<std::string> systems;
    std::size_t indications;
    std::optional<std::string> after;
};

class Enable : public Failover, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(Enable, ComparesTheCachedUuid)
{
    const EnableCase& c = GetParam();
    cache(c.before);
    Server server(c.systems);
    ASSERT_TRUE(server.activate().ok());
    const Response r = server.enable();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(server.delivered(), c.indications);
    EXPECT_EQ(cached(), c.after);
    EXPECT_EQ(server.probe.attachedThreads(), 0u);
    EXPECT_EQ(server.probe.preparedContexts(), 1u) << "only the activation's context is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Failover, Enable,
    ::testing::Values(
        EnableCase{"FirstEnableCachesAndSendsNothing", std::nullopt, {kUuidA}, 0, std::string(kUuidA)},
        EnableCase{"EmptyCacheIsWrittenAndSendsNothing", std::string(""), {kUuidA}, 0, std::string(kUuidA)},
        EnableCase{"SameUuidSendsNothingAndLeavesTheFile",
                   std::string(kUuidA) + "\r\nold",
                   {kUuidA},
                   0,
                   std::string(kUuidA) + "\r\nold"},
        EnableCase{"ChangedUuidSendsOneAndCachesItAlone",
                   std::string(kUuidA) + "\n" + kUuidB,
                   {kUuidB},
                   1,
                   std::string(kUuidB)},
        EnableCase{"LaterSystemDecides", std::string(kUuidA), {kUuidB, kUuidA}, 0, std::string(kUuidA)},
        EnableCase{"LaterSystemWithAUuidDecides", std::string(kUuidA), {kUuidB, ""}, 1, std::string(kUuidB)},
        EnableCase{"NoUuidTouchesNothing", std::nullopt, {""}, 0, std::nullopt},
        EnableCase{"NoSystemTouchesNothing", std::string(kUuidA), {}, 0, std::string(kUuidA)},
        // The cached UUID is a first line of at most 256 bytes (its line end not counted); a longer
        // one counts as unreadable: it is written anew and nothing is sent.
        EnableCase{"FirstLineOf256BytesIsCompared",
                   std::string(256, 'u') + "\r\nold",
                   {std::string(256, 'u')},
                   0,
                   std::string(256, 'u') + "\r\nold"},
        EnableCase{"FirstLineOf256BytesThatDiffersSendsOne",
                   std::string(256, 'u'),
                   {std::string(255, 'u') + "v"},
                   1,
                   std::string(255, 'u') + "v"},
        EnableCase{"FirstLineOf257BytesIsUnreadable",
                   std::string(257, 'u'),
                   {std::string(257, 'u')},
                   0,
                   std::string(257, 'u')},
        EnableCase{"FirstLineOf257BytesBeforeOthersIsUnreadable",
                   std::string(257, 'u') + "\n" + kUuidA,
                   {kUuidB},
                   0,
                   std::string(kUuidB)}),
    [](const ::testing::TestParamInfo<EnableCase>& info) { return std::string(info.param.label); });

// The indication of a changed UUID: every property, in root/qvorq.
TEST_F(Failover, ChangedUuidIndicationCarriesEveryProperty)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    ASSERT_TRUE(server.activate().ok());
    ASSERT_TRUE(server.enable().ok());
    const auto indications = server.host.deliveredIndications();
    ASSERT_EQ(indications.size(), 1u);
    EXPECT_EQ(indications[0].first, kNs);
    const InstanceData& ind = indications[0].second;
    std::string const host = hostName();
    EXPECT_EQ(ind.path.className, kClass);
    EXPECT_EQ(ind.path.host, host);

    std::vector<std::string> names;
    for (const auto& p : ind.properties) {
        names.push_back(p.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"IndicationIdentifier", "EventID", "IndicationTime", "EventTime",
                                               "AlertingManagedElement", "CorrelatedIndications", "PerceivedSeverity",
                                               "Description", "Message", "MessageID", "AlertingElementFormat",
                                               "AlertType", "SystemCreationClassName", "SystemName", "UniqueSystemID",
                                               "OwningEntity", "ProviderName"}));

    std::string const identifier = "ZarnFailover:ComputerZarnFailover Occured";
    // The resource text cut to 511 wide characters: the accented letter counts as one.
    std::string const message = "Fabric failover on server \xc3\xa9 " + std::string(511 - 28, '.');
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"IndicationIdentifier", identifier},
        {"EventID", identifier},
        {"CorrelatedIndications", "{}"},
        {"PerceivedSeverity", "3"},
        {"Description", message},
        {"Message", message},
        {"MessageID", "10826"},
        {"AlertingElementFormat", "2"},
        {"AlertType", "3"},
        {"SystemCreationClassName", "QvoRQ_ComputerSystem"},
        {"SystemName", host},
        {"UniqueSystemID", kUuidB},
        {"OwningEntity", "QVO"},
        {"ProviderName", "ZarnFailoverAdapterProvider"}};
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(propertyText(ind, name), value) << name;
    }
    ASSERT_NE(ind.property("IndicationTime"), nullptr);
    EXPECT_EQ(ind.property("IndicationTime")->type, CMPI_dateTime);
    EXPECT_EQ(*ind.property("IndicationTime"), *ind.property("EventTime"));
    std::string const element = propertyText(ind, "AlertingManagedElement");
    EXPECT_NE(element.find("root/qvorq:QvoLMR_ZarnFailoverAdapter."), std::string::npos) << element;
    EXPECT_NE(element.find("CreationClassName=\"QvoLMR_ZarnFailoverAdapter\""), std::string::npos) << element;
    EXPECT_NE(element.find(std::string("Tag=\"") + kUuidB + "\""), std::string::npos) << element;
}

// Deactivating the only filter keeps the saved context: a later enable still delivers.
TEST_F(Failover, DeactivationKeepsTheContext)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    ASSERT_TRUE(server.activate().ok());
    ASSERT_TRUE(server.deactivate().ok());
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.delivered(), 1u);
}

// A change that could not be delivered (the attachment, the instance or the delivery failed) is
// not cached, so the next enable sends it; the attached thread is detached and the prepared
// context given back either way.
struct FailedDelivery {
    const char* label;
    Fault fault;
    unsigned nth;
    bool brokerTrace;
};

class Undelivered : public Failover, public ::testing::WithParamInterface<FailedDelivery> {};

TEST_P(Undelivered, IsSentAtTheNextEnable)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    // sfcb: what the thread leaves unreleased on the way out is a fault.
    server.host.serveAs({cimhost::ServerModel::Sfcb, std::chrono::seconds(20)});
    ASSERT_TRUE(server.activate().ok());
    server.probe.clearTraces();
    server.probe.failNth(GetParam().fault, GetParam().nth);
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.delivered(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    EXPECT_EQ(server.probe.attachedThreads(), 0u);
    EXPECT_EQ(server.probe.preparedContexts(), 1u);
    EXPECT_EQ(server.probe.providerFaults(), std::vector<std::string>{});
    const auto traces = server.probe.traces();
    if (GetParam().brokerTrace) {
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].level, 1);
        EXPECT_EQ(traces[0].component, "ZarnFailoverAdapterProvider");
        EXPECT_EQ(traces[0].text, "Could not send the Indication");
    } else {
        EXPECT_TRUE(traces.empty());
    }

    server.probe.clearFaults();
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.delivered(), 1u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.delivered(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failover, Undelivered,
                         ::testing::Values(FailedDelivery{"AttachFails", Fault::AttachThread, 1, false},
                                           FailedDelivery{"InstanceNotMade", Fault::NewInstance, 1, false},
                                           FailedDelivery{"ElementPathNotMade", Fault::NewObjectPath, 3, false},
                                           FailedDelivery{"DeliveryFails", Fault::DeliverIndication, 1, true}),
                         [](const ::testing::TestParamInfo<FailedDelivery>& info) {
                             return std::string(info.param.label);
                         });

// A broker that throws while the indication is built ends that enable with a failure; the thread is
// detached and the change stays due, so the next enable sends it.
TEST_F(Failover, BrokerExceptionLeavesTheChangeDue)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    server.host.serveAs({cimhost::ServerModel::Sfcb, std::chrono::seconds(20)});
    ASSERT_TRUE(server.activate().ok());
    server.probe.throwNth(Fault::NewInstance, 1);
    server.enable();
    EXPECT_EQ(server.delivered(), 0u);
    EXPECT_EQ(server.probe.attachedThreads(), 0u);
    EXPECT_EQ(server.probe.providerFaults(), std::vector<std::string>{});
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));

    server.probe.clearFaults();
    ASSERT_TRUE(server.enable().ok());
    EXPECT_EQ(server.delivered(), 1u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
}

// Two enables at once after a change send the change once, whichever of them finds it first.
TEST_F(Failover, ConcurrentEnablesSendOneIndication)
{
    Server server({kUuidB});
    ASSERT_TRUE(server.activate().ok());
    constexpr int kRounds = 20;
    for (int round = 1; round <= kRounds; ++round) {
        cache(std::string(kUuidA));
        std::thread first([&] { server.enable(); });
        std::thread second([&] { server.enable(); });
        first.join();
        second.join();
        ASSERT_EQ(server.delivered(), static_cast<std::size_t>(round)) << "round " << round;
        ASSERT_EQ(cached(), std::optional<std::string>(kUuidB));
    }
    EXPECT_EQ(server.probe.attachedThreads(), 0u);
    EXPECT_EQ(server.probe.preparedContexts(), 1u);
}

// The servers the provider runs in, each with the order it keeps between enableIndications, the
// provider's up-call and its delivery. The provider checks once the enable has returned, so a
// restart after a board replacement raises the one indication under each.
struct ServerCase {
    const char* label;
    cimhost::ServerModel model;
    // Holds the provider's up-call until the enable has returned: with providers in the server's
    // process nothing else keeps the delivery after it (the provider waits a moment instead).
    bool holdUntilEnabled;
};

class UnderServer : public Failover, public ::testing::WithParamInterface<ServerCase> {
protected:
    // An enable as the server serves it, with the provider's check waited for.
    static Response enable(Server& server)
    {
        if (!GetParam().holdUntilEnabled) {
            return server.enable();
        }
        server.probe.hold(Fault::EnumerateInstances);
        const Response r = server.host.enableIndications(kClass);
        server.probe.release(Fault::EnumerateInstances);
        EXPECT_TRUE(server.host.awaitEnableThreads(kThreadLimit));
        return r;
    }

    static std::unique_ptr<Server> start(const std::vector<std::string>& uuids)
    {
        auto server = std::make_unique<Server>(uuids);
        server->host.serveAs({GetParam().model, std::chrono::seconds(20)});
        return server;
    }
};

TEST_P(UnderServer, RestartAfterAChangeSendsOneIndication)
{
    cache(std::string(kUuidA));
    for (int restart = 1; restart <= 2; ++restart) {
        std::unique_ptr<Server> server = start({kUuidB});
        ASSERT_TRUE(server->activate().ok());
        ASSERT_TRUE(enable(*server).ok());
        // The first start sees the new board; the second finds it cached.
        EXPECT_EQ(server->delivered(), restart == 1 ? 1u : 0u) << "start " << restart;
        EXPECT_EQ(server->host.droppedIndications().size(), 0u) << "start " << restart;
        EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
        EXPECT_TRUE(server->disable().ok());
        EXPECT_TRUE(server->deactivate().ok());
    }
}

TEST_P(UnderServer, DisableThenEnableAfterAChangeSendsOneIndication)
{
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidA});
    ASSERT_TRUE(server->activate().ok());
    ASSERT_TRUE(enable(*server).ok());
    ASSERT_TRUE(server->disable().ok());
    EXPECT_EQ(server->delivered(), 0u);
    // The board is replaced: the later computer system decides.
    server->host.addFixture(computerSystem(kUuidB, 1));
    ASSERT_TRUE(enable(*server).ok());
    EXPECT_EQ(server->delivered(), 1u);
    EXPECT_EQ(server->host.droppedIndications().size(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
}

// Ten disables and enables with the board replaced before every second enable: one indication for
// each change, none dropped, and the thread leaves no broker object behind.
TEST_P(UnderServer, TenDisableEnableCyclesSendOneIndicationPerChange)
{
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidA});
    ASSERT_TRUE(server->activate().ok());
    std::string uuid = kUuidA;
    std::size_t changes = 0;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        if (cycle % 2 == 0) {
            uuid = "5D5D0000-0000-4000-8000-0000000000" + std::to_string(10 + cycle);
            server->host.addFixture(computerSystem(uuid, cycle));
            ++changes;
        }
        ASSERT_TRUE(enable(*server).ok());
        ASSERT_TRUE(server->disable().ok());
        EXPECT_EQ(server->delivered(), changes) << "cycle " << cycle;
    }
    EXPECT_EQ(server->host.droppedIndications().size(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(uuid));
    EXPECT_EQ(server->probe.providerFaults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Failover, UnderServer,
                         ::testing::Values(ServerCase{"Plain", cimhost::ServerModel::Plain, false},
                                           ServerCase{"Pegasus", cimhost::ServerModel::Pegasus, false},
                                           ServerCase{"PegasusInProcess", cimhost::ServerModel::PegasusInProcess, true},
                                           ServerCase{"Sfcb", cimhost::ServerModel::Sfcb, false}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) {
                             return std::string(info.param.label);
                         });

// Activates the filter and enables indications with the provider's calls of `op` held; returns
// once the check waits for the first of them.
void enableWithCallHeld(Server& server, Fault op)
{
    ASSERT_TRUE(server.activate().ok());
    server.probe.hold(op);
    ASSERT_TRUE(server.host.enableIndications(kClass).ok());
    ASSERT_TRUE(server.probe.awaitWaiting(op, 1, kThreadLimit));
}

// enableIndications returns before the provider's up-call is answered: a server that answers
// none until then (its start held) is not kept waiting.
TEST_F(Failover, EnableReturnsBeforeTheUpCall)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(server, Fault::EnumerateInstances));
    EXPECT_EQ(server.delivered(), 0u);
    server.probe.release(Fault::EnumerateInstances);
    ASSERT_TRUE(server.host.awaitEnableThreads(kThreadLimit));
    EXPECT_EQ(server.delivered(), 1u);
}

// Waits until the logger was called `times` times with `text` by `function` (a log call and a
// trace call each time).
bool awaitLogged(const KTLog::testing::LogCapture& log, const std::string& function, const std::string& text,
                 std::size_t times = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + kThreadLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t calls = 0;
        for (const KTLog::testing::LoggedCall& call : log.calls()) {
            if (call.function == function && call.message == text) {
                ++calls;
            }
        }
        if (calls >= 2 * times) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A disable while the check waits for its up-call: the disable waits for the check, which then
// delivers nothing and caches nothing, so the change is sent at the next enable. The disable is
// held between clearing its flag and stopping the check while the up-call is answered and the check
// runs to its end: the check must find indications disabled before the stop reaches it.
TEST_F(FailoverSeams, DisabledCheckSendsNothingBeforeItsStop)
{
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidB});
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(*server, Fault::EnumerateInstances));
    beforeStop = [&] {
        server->probe.release(Fault::EnumerateInstances);
        EXPECT_TRUE(server->host.awaitEnableThreads(kThreadLimit)) << "the check did not end before its stop";
    };
    EXPECT_TRUE(server->disable().ok());
    beforeStop = nullptr;
    EXPECT_EQ(server->delivered(), 0u);
    EXPECT_EQ(server->host.droppedIndications().size(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    EXPECT_EQ(server->probe.attachedThreads(), 0u);

    ASSERT_TRUE(enableAsServed(*server).ok());
    EXPECT_EQ(server->delivered(), 1u);
}

// Two disables at once while the check waits for its up-call: each returns only once the check's
// thread has ended (detached from the broker), not only the one that stopped it.
TEST_F(Failover, ConcurrentDisablesBothWaitForTheCheck)
{
    cache(std::string(kUuidA));
    Server server({kUuidB});
    KTLog::testing::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(server, Fault::EnumerateInstances));
    auto disabling = [&] {
        EXPECT_TRUE(server.disable().ok());
        EXPECT_EQ(server.probe.attachedThreads(), 0u) << "a disable returned while the check ran";
    };
    std::thread first(disabling);
    std::thread second(disabling);
    std::string const disable = fn("disableZarnFailoverIndication");
    EXPECT_TRUE(awaitLogged(log, disable, "EXITING: " + disable + "() in ZarnFailoverIndication [Line: 186]", 2));
    server.probe.release(Fault::EnumerateInstances);
    first.join();
    second.join();
    EXPECT_EQ(server.delivered(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
}

// The library unloaded (cleanup, then the library let go) while its check waits for the server:
// the check ends with the server, nothing is sent or cached, and the next start sends the change.
class UnloadWhilePending : public Failover, public ::testing::WithParamInterface<Fault> {};

TEST_P(UnloadWhilePending, IsClean)
{
    cache(std::string(kUuidA));
    auto server = std::make_unique<Server>(std::vector<std::string>{kUuidB});
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(*server, GetParam()));
    server.reset();
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));

    Server restarted({kUuidB});
    ASSERT_TRUE(restarted.activate().ok());
    ASSERT_TRUE(restarted.enable().ok());
    EXPECT_EQ(restarted.delivered(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failover, UnloadWhilePending,
                         ::testing::Values(Fault::EnumerateInstances, Fault::DeliverIndication),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param == Fault::EnumerateInstances ? "AtTheUpCall"
                                                                                        : "AtTheDelivery");
                         });

// An up-call that fails (the server not serving yet) is logged with its status and tried again.
TEST_F(FailoverSeams, FailedUpCallIsLoggedAndTriedAgain)
{
    cache(std::string(kUuidA));
    std::unique_ptr<Server> started = start({kUuidB});
    Server& server = *started;
    ASSERT_TRUE(server.activate().ok());
    KTLog::testing::LogCapture log;
    server.probe.failNth(Fault::EnumerateInstances, 1);
    ASSERT_TRUE(enableAsServed(server).ok());
    EXPECT_EQ(server.probe.calls(Fault::EnumerateInstances), 2u);
    EXPECT_EQ(server.delivered(), 1u);
    std::string const check = fn("checkZarnFailover");
    std::size_t failures = 0;
    for (const KTLog::testing::LoggedCall& call : log.calls()) {
        if (call.function == check && call.message.find("failed") != std::string::npos) {
            ++failures;
            EXPECT_EQ(call.message,
                      "MESSAGE [File: ZarnFailoverIndication, Line: 135]: CB call to "
                      "CLASS_QVORQ_COMPUTERSYSTEM failed with status 1 (injected failure), attempt 1 of 6");
            EXPECT_EQ(call.level, 6000);
            EXPECT_EQ(call.line, 135);
        }
    }
    EXPECT_EQ(failures, 2u) << "one event: a log call and a trace call";
}

// The waits of a check whose up-calls fail: a short settle before the first up-call, then waits
// that grow from 1 to 16 s between the tries; the check gives up only after the last one, leaving
// the change due for the next enable.
TEST_F(FailoverSeams, FailedUpCallsAreTriedAfterGrowingWaitsThenGivenUp)
{
    using std::chrono::milliseconds;
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidB});
    ASSERT_TRUE(server->activate().ok());
    KTLog::testing::LogCapture log;
    time.hold(true);
    server->probe.failNth(Fault::EnumerateInstances, 1);
    ASSERT_TRUE(server->host.enableIndications(kClass).ok());
    ASSERT_TRUE(time.awaitWaiting(1));
    EXPECT_EQ(server->probe.calls(Fault::EnumerateInstances), 0u) << "an up-call before the settle";
    for (std::size_t attempt = 1; attempt <= 6; ++attempt) {
        if (attempt > 1) {
            server->probe.failNth(Fault::EnumerateInstances, 1);
        }
        time.letPass();
        if (attempt < 6) {
            ASSERT_TRUE(time.awaitWaiting(attempt + 1)) << "no wait after attempt " << attempt;
        }
    }
    ASSERT_TRUE(server->host.awaitEnableThreads(kThreadLimit));
    EXPECT_EQ(time.waits(), (std::vector<milliseconds>{milliseconds(200), milliseconds(1000), milliseconds(2000),
                                                       milliseconds(4000), milliseconds(8000), milliseconds(16000)}));
    EXPECT_EQ(time.outcomes(), std::vector<Outcome>(6, Outcome::Passed));
    std::vector<std::string> failures;
    for (const KTLog::testing::LoggedEvent& event : log.events()) {
        if (event.function == fn("checkZarnFailover") && event.level == 6000) {
            failures.push_back(event.message);
        }
    }
    std::vector<std::string> expected;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        expected.push_back("MESSAGE [File: ZarnFailoverIndication, Line: 135]: CB call to CLASS_QVORQ_COMPUTERSYSTEM "
                           "failed with status 1 (injected failure), attempt " +
                           std::to_string(attempt) + " of 6");
    }
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(server->delivered(), 0u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));

    time.hold(false);
    ASSERT_TRUE(enableAsServed(*server).ok());
    EXPECT_EQ(server->delivered(), 1u);
}

// A stop (a disable, a later enable, the cleanup before an unload) ends the check's wait at once,
// in its settle or between two tries, instead of when the wait runs out.
enum class Stop { Disable, LaterEnable, Cleanup };

struct StopCase {
    const char* label;
    Stop stop;
    bool betweenTries;
};

class StopWhileWaiting : public FailoverSeams, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopWhileWaiting, EndsTheWaitAtOnce)
{
    const StopCase& c = GetParam();
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidB});
    ASSERT_TRUE(server->activate().ok());
    time.hold(true);
    if (c.betweenTries) {
        server->probe.failNth(Fault::EnumerateInstances, 1);
    }
    ASSERT_TRUE(server->host.enableIndications(kClass).ok());
    ASSERT_TRUE(time.awaitWaiting(1));
    std::size_t waits = 1;
    if (c.betweenTries) {
        time.letPass();
        ASSERT_TRUE(time.awaitWaiting(2));
        waits = 2;
    }
    std::thread stopping([&] {
        switch (c.stop) {
        case Stop::Disable: EXPECT_TRUE(server->disable().ok()); break;
        case Stop::LaterEnable: EXPECT_TRUE(server->host.enableIndications(kClass).ok()); break;
        case Stop::Cleanup: server.reset(); break;
        }
    });
    const bool ended = time.awaitEnded(waits);
    if (!ended) {
        // Lets the check end so that the stop returns; the test has failed.
        time.hold(false);
        time.letPass();
    }
    stopping.join();
    ASSERT_TRUE(ended) << "the wait ran on after the stop";
    EXPECT_EQ(time.outcomes().back(), Outcome::Stopped);
    if (c.stop == Stop::LaterEnable) {
        // The later enable's own check begins with its settle, and sends the change.
        ASSERT_TRUE(time.awaitWaiting(waits + 1));
        time.hold(false);
        time.letPass();
        ASSERT_TRUE(server->host.awaitEnableThreads(kThreadLimit));
        EXPECT_EQ(server->delivered(), 1u);
        EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
    } else {
        EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    }
}

INSTANTIATE_TEST_SUITE_P(Failover, StopWhileWaiting,
                         ::testing::Values(StopCase{"DisableInTheSettle", Stop::Disable, false},
                                           StopCase{"DisableBetweenTries", Stop::Disable, true},
                                           StopCase{"LaterEnableInTheSettle", Stop::LaterEnable, false},
                                           StopCase{"LaterEnableBetweenTries", Stop::LaterEnable, true},
                                           StopCase{"CleanupInTheSettle", Stop::Cleanup, false},
                                           StopCase{"CleanupBetweenTries", Stop::Cleanup, true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.label); });

// A change whose delivery is in the server when a disable begins: the server drops it (or keeps
// it, where it keeps every delivery) and answers OK; the change is not cached and arrives at the
// next enable, at worst a second time.
struct CrossingCase {
    const char* label;
    cimhost::ServerModel model;
    std::size_t keptAcross;
    std::size_t droppedAcross;
};

class DeliveryCrossingADisable : public FailoverSeams, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(DeliveryCrossingADisable, ArrivesAtTheNextEnable)
{
    const CrossingCase& c = GetParam();
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidB}, c.model);
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(*server, Fault::DeliverIndication));
    beforeStop = [&] {
        server->probe.release(Fault::DeliverIndication);
        EXPECT_TRUE(server->host.awaitEnableThreads(kThreadLimit));
    };
    EXPECT_TRUE(server->disable().ok());
    beforeStop = nullptr;
    EXPECT_EQ(server->delivered(), c.keptAcross);
    EXPECT_EQ(server->host.droppedIndications().size(), c.droppedAcross);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));

    ASSERT_TRUE(enableAsServed(*server).ok());
    EXPECT_EQ(server->delivered(), c.keptAcross + 1);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
    EXPECT_EQ(server->probe.providerFaults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Failover, DeliveryCrossingADisable,
    ::testing::Values(CrossingCase{"Pegasus", cimhost::ServerModel::Pegasus, 0, 1},
                      CrossingCase{"PegasusInProcess", cimhost::ServerModel::PegasusInProcess, 0, 1},
                      CrossingCase{"Sfcb", cimhost::ServerModel::Sfcb, 0, 1},
                      CrossingCase{"Plain", cimhost::ServerModel::Plain, 1, 0}),
    [](const ::testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.label); });

// A later enable while the check's delivery is in the server stops that check: its delivery, kept
// by the server once the enable has returned, is not cached, and the later check sends the change
// again (twice at worst, never lost).
TEST_F(FailoverSeams, DeliveryCrossingALaterEnableIsSentAgain)
{
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({kUuidB});
    ASSERT_NO_FATAL_FAILURE(enableWithCallHeld(*server, Fault::DeliverIndication));
    ASSERT_TRUE(server->host.enableIndications(kClass).ok());
    server->probe.release(Fault::DeliverIndication);
    ASSERT_TRUE(server->host.awaitEnableThreads(kThreadLimit));
    EXPECT_EQ(server->delivered(), 2u);
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
}

// Under sfcb, which frees what a thread leaves when it detaches, the check's thread has released
// every broker object it got (paths, the up-call's enumeration, the indication and what it is made
// of) on each of its ways to its end.
enum class Way { Delivered, Unchanged, UpCallFailedAndRetried, StoppedWhileWaiting, StoppedWhileDelivering };

struct WayCase {
    const char* label;
    Way way;
    const char* system;
    std::size_t delivered;
};

class CheckThreadObjects : public FailoverSeams, public ::testing::WithParamInterface<WayCase> {};

TEST_P(CheckThreadObjects, AreReleasedBeforeItDetaches)
{
    const WayCase& c = GetParam();
    cache(std::string(kUuidA));
    std::unique_ptr<Server> server = start({c.system}, cimhost::ServerModel::Sfcb);
    ASSERT_TRUE(server->activate().ok());
    switch (c.way) {
    case Way::Delivered:
    case Way::Unchanged: ASSERT_TRUE(enableAsServed(*server).ok()); break;
    case Way::UpCallFailedAndRetried:
        server->probe.failNth(Fault::EnumerateInstances, 1);
        ASSERT_TRUE(enableAsServed(*server).ok());
        break;
    case Way::StoppedWhileWaiting:
        time.hold(true);
        server->probe.failNth(Fault::EnumerateInstances, 1);
        ASSERT_TRUE(server->host.enableIndications(kClass).ok());
        ASSERT_TRUE(time.awaitWaiting(1));
        time.letPass();
        ASSERT_TRUE(time.awaitWaiting(2));
        EXPECT_TRUE(server->disable().ok());
        break;
    case Way::StoppedWhileDelivering:
        server->probe.hold(Fault::DeliverIndication);
        ASSERT_TRUE(server->host.enableIndications(kClass).ok());
        ASSERT_TRUE(server->probe.awaitWaiting(Fault::DeliverIndication, 1, kThreadLimit));
        beforeStop = [&] { server->probe.release(Fault::DeliverIndication); };
        EXPECT_TRUE(server->disable().ok());
        beforeStop = nullptr;
        break;
    }
    EXPECT_EQ(server->delivered(), c.delivered);
    EXPECT_EQ(server->probe.attachedThreads(), 0u);
    EXPECT_EQ(server->probe.providerFaults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Failover, CheckThreadObjects,
                         ::testing::Values(WayCase{"Delivered", Way::Delivered, kUuidB, 1},
                                           WayCase{"Unchanged", Way::Unchanged, kUuidA, 0},
                                           WayCase{"UpCallFailedAndRetried", Way::UpCallFailedAndRetried, kUuidB, 1},
                                           WayCase{"StoppedWhileWaiting", Way::StoppedWhileWaiting, kUuidB, 0},
                                           WayCase{"StoppedWhileDelivering", Way::StoppedWhileDelivering, kUuidB, 0}),
                         [](const ::testing::TestParamInfo<WayCase>& info) { return std::string(info.param.label); });

} // namespace
