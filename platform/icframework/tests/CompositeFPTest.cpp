// The composite plug-in base: it keeps the nodes of its kind that the MIs report as composite
// nodes, one per path.
#include <ic/CompositeFP.h>
#include <ic/ManagementInterface.h>
#include <ic/MutableNode.h>
#include <icframework/PlugInLoader.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An MI that reports the nodes a test gives it.
class TestMI : public IC::ManagementInterface {
public:
    // The base initialize keeps only the id, so the two Number arguments are placeholders.
    explicit TestMI(unsigned miId) { initialize(miId, IC::Number(), IC::Number()); }

    // The node is handed to addNewNode, which runs any load callback. Ownership stays in owned, so
    // the node outlives the plug-in's pointers to it. Its first constructor argument is the count
    // of nodes already owned.
    IC::MutableNode* report(unsigned kind, const std::string& path, unsigned status)
    {
        auto node =
            std::make_unique<IC::MutableNode>(static_cast<unsigned>(owned.size()), 0, std::list<unsigned>{}, kind, 0);
        node->setPath(path);
        node->setStatus(status);
        IC::Node* reported = node.get();
        addNewNode(reported);
        owned.push_back(std::move(node));
        return owned.back().get();
    }

private:
    std::vector<std::unique_ptr<IC::MutableNode>> owned;
};

class PlugIn : public IC::CompositeFP {};

constexpr unsigned fanKind = 20;
constexpr unsigned voltageKind = 21;

struct Composite {
    std::string path;
    unsigned status;
    std::list<unsigned> miIds;
};

// Copies path, status and MI ids out of the plug-in's map. A node that is not a MutableNode fails
// the test and is recorded with no MI ids.
std::vector<Composite> compositesOf(PlugIn& plugIn)
{
    std::list<IC::Node*> map;
    EXPECT_EQ(plugIn.getMap(map).getStatus(), 0u);
    std::vector<Composite> out;
    for (IC::Node* node : map) {
        auto* composite = dynamic_cast<IC::MutableNode*>(node);
        EXPECT_NE(composite, nullptr);
        out.push_back(Composite{node->getPath(), node->getStatus(),
                                composite != nullptr ? composite->getMIIds() : std::list<unsigned>{}});
    }
    return out;
}

class CompositeFPTest : public ::testing::Test {
protected:
    // /fan1 is reported by both MIs with different statuses, 3 from the first and 7 from the
    // second. /fan2 comes from the first MI only, and the voltage node is of another kind.
    CompositeFPTest()
    {
        first.report(fanKind, "/fan1", 3);
        first.report(fanKind, "/fan2", 1);
        first.report(voltageKind, "/volt1", 9);
        second.report(fanKind, "/fan1", 7);
    }

    IC::InstrumentationControl framework;
    TestMI first{1};
    TestMI second{2};
    // The loader is used only for its services, which carry both MIs and the framework pointer.
    IC::PlugInLoader loader{&framework, {&first, &second}};
    PlugIn plugIn;
};

TEST_F(CompositeFPTest, InitializeKeepsTheIdentifierAndTheServices)
{
    EXPECT_EQ(plugIn.initialize(33, loader.services()).getStatus(), 0u);
    EXPECT_EQ(plugIn.getId(), 33u);
    EXPECT_EQ(plugIn.getServices().getIC(), &framework);
    EXPECT_TRUE(compositesOf(plugIn).empty());
}

TEST_F(CompositeFPTest, InitCompositeKeepsTheNodesOfItsKindOnePerPath)
{
    ASSERT_EQ(plugIn.initialize(33, loader.services()).getStatus(), 0u);
    EXPECT_EQ(plugIn.initComposite(fanKind, 33, &framework).getStatus(), 0u);
    EXPECT_EQ(plugIn.getNodeKind(), fanKind);
    EXPECT_EQ(plugIn.getIC(), &framework);

    // /fan1 keeps the second MI's status 7 and lists MI ids 1 and 2; the voltage node is left out.
    const auto composites = compositesOf(plugIn);
    ASSERT_EQ(composites.size(), 2u);
    EXPECT_EQ(composites[0].path, "/fan1");
    EXPECT_EQ(composites[0].status, 7u);
    EXPECT_EQ(composites[0].miIds, (std::list<unsigned>{1, 2}));
    EXPECT_EQ(composites[1].path, "/fan2");
    EXPECT_EQ(composites[1].status, 1u);
    EXPECT_EQ(composites[1].miIds, (std::list<unsigned>{1}));
}

TEST_F(CompositeFPTest, ARemovedMITakesItsNodesAlong)
{
    ASSERT_EQ(plugIn.initialize(33, loader.services()).getStatus(), 0u);
    ASSERT_EQ(plugIn.initComposite(fanKind, 33, &framework).getStatus(), 0u);

    // Removing MI 2 drops its id from /fan1, whose status falls back to 3. Removing MI 1 then
    // leaves nothing. Adding MI 2 again brings /fan1 back with status 7.
    EXPECT_EQ(plugIn.updatedMis({}, {&second}).getStatus(), 0u);
    auto composites = compositesOf(plugIn);
    ASSERT_EQ(composites.size(), 2u);
    EXPECT_EQ(composites[0].status, 3u);
    EXPECT_EQ(composites[0].miIds, (std::list<unsigned>{1}));

    EXPECT_EQ(plugIn.updatedMis({}, {&first}).getStatus(), 0u);
    EXPECT_TRUE(compositesOf(plugIn).empty());

    EXPECT_EQ(plugIn.updatedMis({&second}, {}).getStatus(), 0u);
    composites = compositesOf(plugIn);
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_EQ(composites[0].status, 7u);
}

TEST_F(CompositeFPTest, UnloadDropsTheCompositesAndLeavesTheMINodesAlive)
{
    ASSERT_EQ(plugIn.initialize(33, loader.services()).getStatus(), 0u);
    ASSERT_EQ(plugIn.initComposite(fanKind, 33, &framework).getStatus(), 0u);
    // unload empties the composites, while the first MI still reports its three nodes with their
    // statuses unchanged.
    plugIn.unload();
    EXPECT_TRUE(compositesOf(plugIn).empty());
    std::list<IC::Node*> reported;
    ASSERT_EQ(first.getMap(reported).getStatus(), 0u);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported.front()->getStatus(), 3u);
}

} // namespace
