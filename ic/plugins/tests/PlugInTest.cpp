// Every functional plug-in, loaded through the framework's loader as the framework loads it.
#include <PlugInTable.h>

#include <ic/CompositeFP.h>
#include <ic/ManagementInterface.h>
#include <ic/MutableNode.h>
#include <icframework/PlugInLoader.h>
#include <icframework/testing/CompositeFPScript.h>
#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using IC::Error;
using IC::testing::CompositeFPScript;
using KTLog::testing::LoggedEvent;

// The id passed to every load. The initComposite test adds its round to this id to tell its loads
// apart.
constexpr unsigned plugInId = 17;

// Two errors count as the same when their status, their message, and both the kind and the value
// of their number agree.
void expectSame(const Error& actual, const Error& expected)
{
    EXPECT_EQ(actual.getStatus(), expected.getStatus());
    EXPECT_EQ(actual.getMessage(), expected.getMessage());
    EXPECT_EQ(actual.getNumber().getKind(), expected.getNumber().getKind());
    EXPECT_EQ(actual.getNumber().getValue(), expected.getNumber().getValue());
}

// Extracts the messages in order so that a whole event sequence is compared in one assertion.
std::vector<std::string> messagesOf(const std::vector<LoggedEvent>& events)
{
    std::vector<std::string> out;
    for (const LoggedEvent& event : events) {
        out.push_back(event.message);
    }
    return out;
}

// Runs once per row of the plug-in table. The script and log capture are declared first, so they
// exist before the framework and loader and are destroyed after them.
class PlugInTest : public ::testing::TestWithParam<PlugInRow> {
protected:
    // Each event is the plug-in's: its function, its source file and component, level 3000.
    void expectEvents(const std::vector<std::string>& messages) const
    {
        // A message that begins with "OpenFP" comes from the exported OpenFP, and every other
        // message from the plug-in class's initialize. Each message maps to one of the four
        // constants in PlugInLogLines.h, and any message not matched falls to the last constant.
        const PlugInRow& row = GetParam();
        const auto events = log.events();
        EXPECT_EQ(messagesOf(events), messages);
        for (const LoggedEvent& event : events) {
            const bool open = event.message.rfind("OpenFP", 0) == 0;
            EXPECT_EQ(event.function, open ? "IC::OpenFP" : "IC::" + std::string(row.className) + "::initialize");
            EXPECT_EQ(event.file, row.className);
            EXPECT_EQ(event.component, row.component);
            EXPECT_EQ(event.level, 3000);
            const int line = event.message == "OpenFP: Entry"       ? 60
                             : event.message == "OpenFP: Return"    ? 63
                             : event.message == "initialize: Entry" ? 78
                                                                    : 84;
            EXPECT_EQ(event.line, line) << event.message;
        }
    }

    CompositeFPScript script;
    KTLog::testing::LogCapture log;
    IC::InstrumentationControl framework;
    IC::PlugInLoader loader{&framework};
};

// Opening the same module twice gives the same plug-in object and the same result pointer, because
// OpenFP hands out addresses of library-level objects. The script shows that one object was built
// at load, before either openFP, and was destroyed when module went out of scope at the end of the
// block.
TEST_P(PlugInTest, OpenFPHandsOutTheSameObjectAndCompleteEveryTime)
{
    // Declared outside the block so that it outlives module. After unload only its pointer values
    // remain, and they are not used.
    IC::OpenedPlugIn first{};
    {
        IC::PlugInModule const module(GetParam().file);
        first = module.openFP();
        IC::OpenedPlugIn const second = module.openFP();
        EXPECT_FALSE(first.failed);
        EXPECT_FALSE(second.failed);
        ASSERT_NE(first.plugIn, nullptr);
        EXPECT_EQ(second.plugIn, first.plugIn);
        EXPECT_EQ(second.result, first.result);
        expectSame(*first.result, Error(0, IC::Number(0u), "Complete"));
        expectEvents({"OpenFP: Entry", "OpenFP: Return", "OpenFP: Entry", "OpenFP: Return"});
        // The object was made when the library was loaded.
        EXPECT_EQ(script.constructed(),
                  std::vector<const IC::CompositeFP*>{dynamic_cast<IC::CompositeFP*>(first.plugIn)});
        EXPECT_TRUE(script.destroyed().empty());
    }
    // ... and destroyed when it was unloaded.
    EXPECT_EQ(script.destroyed(), script.constructed());
}

// When the base initialize answers a nonzero status (3 here), initialize returns that answer
// unchanged and never calls initComposite. Both initialize events are still logged.
TEST_P(PlugInTest, ABaseThatAnswersThreeSkipsInitComposite)
{
    const Error busy(3, IC::Number(9u), "busy");
    script.answerInitialize(busy);
    const auto loaded = loader.load(GetParam().file, plugInId);
    expectSame(loaded->initialized(), busy);
    EXPECT_TRUE(script.initCompositeCalls().empty());
    expectEvents({"OpenFP: Entry", "OpenFP: Return", "initialize: Entry", "initialize: Return"});
}

// Two loads with different ids. Each load records one more initComposite call, carrying the
// plug-in object, its table kind, the load's id, and the IC from the loader's services. initialize
// returns initComposite's answer as it is, including the failing status 9. log.clear() lets each
// round check only its own four events.
TEST_P(PlugInTest, TheResultIsWhatInitCompositeReturnedForTheKindIdAndFramework)
{
    std::size_t round = 0;
    for (const Error& answer : {Error(0, IC::Number(5u), "composite answer"), Error(9, IC::Number(), "refused")}) {
        script.answerInitComposite(answer);
        const auto loaded = loader.load(GetParam().file, plugInId + round);
        expectSame(loaded->initialized(), answer);
        const auto calls = script.initCompositeCalls();
        // ++round makes the expected count 1, then 2, and round - 1 recovers this load's offset to
        // the id.
        ASSERT_EQ(calls.size(), ++round);
        EXPECT_EQ(calls.back().plugIn, dynamic_cast<IC::CompositeFP*>(loaded->opened().plugIn));
        EXPECT_EQ(calls.back().nodeKind, GetParam().kind);
        EXPECT_EQ(calls.back().id, plugInId + round - 1);
        EXPECT_EQ(calls.back().ic, loader.services().getIC());
        expectEvents({"OpenFP: Entry", "OpenFP: Return", "initialize: Entry", "initialize: Return"});
        log.clear();
    }
}

// A throw from the base initialize, or from initComposite, propagates out of load and skips the
// return event, so only three events are logged. In the second half, answerInitialize(Error())
// lets the base succeed, so initComposite is reached and its call is recorded before it throws.
TEST_P(PlugInTest, AThrowingBaseLeavesInitializeWithoutItsReturnEvent)
{
    script.failInitialize("base failure");
    EXPECT_THROW(loader.load(GetParam().file, plugInId), IC::testing::ScriptedFailure);
    EXPECT_TRUE(script.initCompositeCalls().empty());
    expectEvents({"OpenFP: Entry", "OpenFP: Return", "initialize: Entry"});

    log.clear();
    script.answerInitialize(Error());
    script.failInitComposite("composite failure");
    EXPECT_THROW(loader.load(GetParam().file, plugInId), IC::testing::ScriptedFailure);
    EXPECT_EQ(script.initCompositeCalls().size(), 1u);
    expectEvents({"OpenFP: Entry", "OpenFP: Return", "initialize: Entry"});
}

// With the real base, the plug-in's kind selects the MI nodes it keeps.
TEST_P(PlugInTest, TheBaseKeepsTheNodesOfThePlugInsKind)
{
    // A local subclass that puts addNewNode behind a public call, so the test can register nodes
    // directly.
    class TestMI : public IC::ManagementInterface {
    public:
        void report(IC::Node* node) { addNewNode(node); }
    };
    const unsigned kind = GetParam().kind;
    // The fourth argument is the sensor, as the last check reads back. One node carries the
    // plug-in's kind and the other a different one.
    IC::MutableNode mine(1, 0, {}, kind, 0);
    IC::MutableNode other(2, 0, {}, kind + 100, 0);
    mine.setPath("/mine");
    other.setPath("/other");
    TestMI mi;
    mi.report(&mine);
    mi.report(&other);
    // A second loader on the same framework that is also given this MI, so the plug-in's
    // initialization sees both nodes.
    IC::PlugInLoader const withMi(&framework, {&mi});

    const auto loaded = withMi.load(GetParam().file, plugInId);
    expectSame(loaded->initialized(), Error());
    std::list<IC::Node*> map;
    // Only the node whose sensor equals the plug-in's kind ends up in the map.
    ASSERT_EQ(loaded->opened().plugIn->getMap(map).getStatus(), 0u);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.front()->getPath(), "/mine");
    EXPECT_EQ(map.front()->getSensor(), kind);
}

// A row without a version block has a null versionDescription, and reading its file must then
// yield no value. The *description in the failure message is evaluated only if the expectation
// fails, which is exactly when a value is present.
TEST_P(PlugInTest, TheVersionDescriptionReadFromTheFileIsTheTables)
{
    const auto description = IC::readVersionDescription(GetParam().file);
    if (GetParam().versionDescription == nullptr) {
        EXPECT_FALSE(description.has_value()) << *description;
    } else {
        EXPECT_EQ(description, std::optional<std::string>(GetParam().versionDescription));
    }
}

// A plug-in installed under a link (as libraries often are) loads and has the version description
// of the file the link names.
TEST(PlugInLinkTest, APlugInUnderALinkLoadsWithItsVersionDescription)
{
    // Picks the first row that has a version block, so there is a description to compare through
    // the link.
    const auto row = std::find_if(std::begin(plugInTable), std::end(plugInTable),
                                  [](const PlugInRow& r) { return r.versionDescription != nullptr; });
    ASSERT_NE(row, std::end(plugInTable));
    // The link goes in the test temp directory and is named after the library.
    const std::filesystem::path link =
        std::filesystem::path(::testing::TempDir()) / ("qv-linked-" + std::string(row->library) + ".plugin");
    std::error_code error;
    // Clears any link left at that name. The error is ignored when nothing is there.
    std::filesystem::remove(link, error);
    // The target is made absolute so the link resolves from any working directory. When links
    // cannot be created, the test is skipped instead of failed.
    std::filesystem::create_symlink(std::filesystem::absolute(std::filesystem::u8path(row->file)), link, error);
    if (error) {
        GTEST_SKIP() << "no links here: " << error.message();
    }
    const auto direct = IC::readVersionDescription(row->file);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(IC::readVersionDescription(link.u8string()), direct);
    IC::InstrumentationControl framework;
    // Loading through the link succeeds with a fresh framework and no MI.
    EXPECT_NE(IC::PlugInLoader(&framework).load(link.u8string(), plugInId), nullptr);
    std::filesystem::remove(link, error);
}

// Each test is named after its library, which is unique per row, as the table test checks.
INSTANTIATE_TEST_SUITE_P(Table, PlugInTest, ::testing::ValuesIn(plugInTable),
                         [](const ::testing::TestParamInfo<PlugInRow>& info) { return info.param.library; });

// Both sets reaching the table size means no kind and no library name appears twice.
TEST(PlugInTableTest, FortyTwoLibrariesWithDifferentKinds)
{
    std::set<unsigned> kinds;
    std::set<std::string> libraries;
    for (const PlugInRow& row : plugInTable) {
        kinds.insert(row.kind);
        libraries.insert(row.library);
    }
    EXPECT_EQ(std::size(plugInTable), 42u);
    EXPECT_EQ(kinds.size(), std::size(plugInTable));
    EXPECT_EQ(libraries.size(), std::size(plugInTable));
}

// The rows that differ from the pattern, and two that follow it, as the plug-ins must be: written
// out here, not taken from the table the libraries are built from.
struct ExpectedRow {
    const char* library;
    const char* className;
    unsigned kind;
    const char* versionDescription; // null: no version block
    const char* component;
};

class PlugInRowTest : public ::testing::TestWithParam<ExpectedRow> {};

// Compares a row's class, kind, component and version block with values written into the test,
// then loads the library. All four events must carry that component and the class as file, and the
// third event, the initialize entry, must name the class's initialize. The BMCUserFP row shares
// UserFP's component, so the component comes from the table and is not derived from the class
// name.
TEST_P(PlugInRowTest, TheTableRowAndTheBuiltLibraryAreAsExpected)
{
    const ExpectedRow& expected = GetParam();
    const auto row = std::find_if(std::begin(plugInTable), std::end(plugInTable),
                                  [&](const PlugInRow& r) { return std::string(r.library) == expected.library; });
    ASSERT_NE(row, std::end(plugInTable));
    EXPECT_STREQ(row->className, expected.className);
    EXPECT_EQ(row->kind, expected.kind);
    EXPECT_STREQ(row->component, expected.component);
    EXPECT_EQ(IC::readVersionDescription(row->file),
              expected.versionDescription ? std::optional<std::string>(expected.versionDescription) : std::nullopt);

    // Capture starts right before the load, so exactly the OpenFP and initialize pairs are
    // counted.
    KTLog::testing::LogCapture log;
    IC::InstrumentationControl framework;
    const auto loaded = IC::PlugInLoader(&framework).load(row->file, plugInId);
    const auto events = log.events();
    ASSERT_EQ(events.size(), 4u);
    for (const LoggedEvent& event : events) {
        EXPECT_EQ(event.component, expected.component);
        EXPECT_EQ(event.file, expected.className);
    }
    EXPECT_EQ(events[2].function, "IC::" + std::string(expected.className) + "::initialize");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlugInRowTest,
    ::testing::Values(
        ExpectedRow{"fp0002driver", "DriverFP", 44, "Driver Functional Plugin", "Corvane.IC.FP.DriverFP"},
        ExpectedRow{"fp0006kob", "KobFP", 53, nullptr, "Corvane.IC.FP.KobFP"},
        ExpectedRow{"fp0002smbiostable", "SmbiosTableFP", 55, "Computer Functional Plugin",
                    "Corvane.IC.FP.SmbiosTableFP"},
        ExpectedRow{"fp0002drivesensor", "DriveSensorFP", 72, "Drive Functional Plugin", "Corvane.IC.FP.DriveSensorFP"},
        ExpectedRow{"fp0002user", "UserFP", 46, "User Functional Plugin", "Corvane.IC.FP.UserFP"},
        ExpectedRow{"fp0002bmcuser", "BMCUserFP", 71, "BMC User Functional Plugin", "Corvane.IC.FP.UserFP"}),
    [](const ::testing::TestParamInfo<ExpectedRow>& info) { return info.param.library; });

// Loads every library into one process at once. Each library keeps its own object and its own
// success result: reopening returns the pointers from its load, and the sets of objects and
// results hold one entry per library. Each composite reports its own row's node kind.
TEST(PlugInTableTest, AllLoadedAtOnceEachKeepsItsOwnValues)
{
    CompositeFPScript script;
    KTLog::testing::LogCapture log;
    IC::InstrumentationControl framework;
    IC::PlugInLoader const loader(&framework);
    std::vector<std::unique_ptr<IC::LoadedPlugIn>> loaded;
    for (const PlugInRow& row : plugInTable) {
        loaded.push_back(loader.load(row.file, plugInId));
    }

    std::set<const IC::FunctionalPlugIn*> objects;
    std::set<const Error*> results;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const PlugInRow& row = plugInTable[i];
        IC::OpenedPlugIn const again = loaded[i]->module().openFP();
        EXPECT_EQ(again.plugIn, loaded[i]->opened().plugIn) << row.library;
        EXPECT_EQ(again.result, loaded[i]->opened().result) << row.library;
        EXPECT_EQ(again.result->getMessage(), "Complete");
        objects.insert(again.plugIn);
        results.insert(again.result);
        const auto* composite = dynamic_cast<const IC::CompositeFP*>(again.plugIn);
        ASSERT_NE(composite, nullptr) << row.library;
        EXPECT_EQ(composite->getNodeKind(), row.kind) << row.library;
        EXPECT_EQ(loaded[i]->initialized().getStatus(), 0u) << row.library;
    }
    EXPECT_EQ(objects.size(), loaded.size());
    EXPECT_EQ(results.size(), loaded.size());

    // Each library logs with its own component: four events per library, in load order.
    const auto events = log.events();
    // Besides the four events each load logs, the reopening loop logged two OpenFP events per
    // library, after all the loads.
    ASSERT_EQ(events.size(), 4 * loaded.size() + 2 * loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        for (std::size_t e = 0; e < 4; ++e) {
            // Loads ran in table order, so events 4i to 4i+3 belong to library i.
            EXPECT_EQ(events[4 * i + e].component, plugInTable[i].component);
            EXPECT_EQ(events[4 * i + e].file, plugInTable[i].className);
        }
    }
}

} // namespace
