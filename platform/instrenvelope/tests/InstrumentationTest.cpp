/*
 * Exercises the Instrumentation cursor over a tree that the fixture builds with TestTree: two BMC
 * users and a chassis light, fresh for each test. The tests walk nodes of one kind, select by
 * path, copy cursors and read properties with type checking. They also write properties that later
 * cursors see and TestTree records, inject refusals and throws, and run readers and writers on
 * four threads at once.
 */
#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/TestTree.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using RQ::Instrumentation;
using RQ::NodeLexicon::NodeType;
using RQ::NodeLexicon::Properties;
using RQ::testing::EnvelopeCall;
using RQ::testing::TestNode;
using RQ::testing::TestTree;

TestNode user(const std::string& path, const std::string& name, unsigned status = 1)
{
    TestNode n;
    n.path = path;
    n.kind = NodeType::BMCUser;
    n.description = name;
    n.status = status;
    n.properties[Properties::Name] = name;
    n.properties[Properties::Authority] = 4u;
    return n;
}

// The light is added between the two users, so walks by kind show that other kinds are skipped.
// User2 gets status 16 to tell it apart from the default 1.
class InstrumentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.add(user("/Root/Bmc/User1", "USERID"));
        TestNode light;
        light.path = "/Root/Chassis/Light";
        light.kind = NodeType::BlueLight;
        light.description = "Identify";
        light.properties[Properties::AlarmState] = 0u;
        tree.add(light);
        tree.add(user("/Root/Bmc/User2", "OPERATOR", 16));
    }

    // Each walk uses a fresh cursor: selectNode moves to the first node of the kind, and the
    // cursor tests false once ++ passes the last one.
    std::vector<std::string> walk(NodeType kind)
    {
        std::vector<std::string> names;
        Instrumentation cursor;
        for (cursor.selectNode(kind); cursor; ++cursor) {
            names.push_back(cursor.getNodeDescription());
        }
        return names;
    }

    TestTree tree;
};

TEST_F(InstrumentationTest, WalksNodesOfOneKindInTreeOrder)
{
    EXPECT_EQ(walk(NodeType::BMCUser), (std::vector<std::string>{"USERID", "OPERATOR"}));
    EXPECT_TRUE(walk(NodeType::SmbiosTable).empty());

    Instrumentation cursor;
    cursor.selectNode(NodeType::BMCUser);
    ++cursor;
    EXPECT_EQ(cursor.getPathToNode(), "/Root/Bmc/User2");
    EXPECT_EQ(cursor.getPathToParentNode(), "/Root/Bmc");
    EXPECT_EQ(cursor.getNodeStatus(), 16u);
}

TEST_F(InstrumentationTest, SelectsByPathAndCopiesKeepTheirOwnPosition)
{
    Instrumentation cursor;
    cursor.selectNode(std::string("/Root/Chassis/Light"));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor.getNodeDescription(), "Identify");
    Instrumentation other;
    other.selectNode(std::string("/Root/Nowhere"));
    EXPECT_FALSE(other);
    // A cursor that found no node throws std::logic_error on a read; it does not return an empty
    // description.
    EXPECT_THROW(other.getNodeDescription(), std::logic_error);

    Instrumentation users;
    users.selectNode(NodeType::BMCUser);
    Instrumentation copy(users);
    ++copy;
    EXPECT_EQ(users.getNodeDescription(), "USERID");
    EXPECT_EQ(copy.getNodeDescription(), "OPERATOR");
    // Assignment copies the position, so after ++ users runs past User2 while copy stays on it.
    users = copy;
    ++users;
    EXPECT_FALSE(users);
    EXPECT_TRUE(copy);
}

TEST_F(InstrumentationTest, PathTextShowsControlBytes)
{
    Instrumentation cursor;
    // Tab (0x09) and DEL (0x7F) become \x escapes with two uppercase hex digits; printable bytes
    // pass through unchanged.
    EXPECT_EQ(cursor.convertPathToString(std::string("/Root/a\tb\x7f")), "/Root/a\\x09b\\x7F");
}

TEST_F(InstrumentationTest, ReadsOnlyValuesOfTheAskedType)
{
    Instrumentation cursor;
    cursor.selectNode(NodeType::BMCUser);
    std::string name = "unchanged";
    unsigned number = 77;
    std::vector<std::string> list;
    EXPECT_TRUE(cursor.getProperty(Properties::Name, name));
    EXPECT_EQ(name, "USERID");
    // A read of the wrong type, or of a property the node lacks, returns false and leaves the
    // target as it was.
    EXPECT_FALSE(cursor.getProperty(Properties::Name, number));
    EXPECT_EQ(number, 77u);
    EXPECT_FALSE(cursor.getProperty(Properties::UserID, name));
    EXPECT_EQ(name, "USERID");
    EXPECT_FALSE(cursor.getProperty(Properties::Name, list));
}

TEST_F(InstrumentationTest, WritesStayForLaterCursorsAndAreRecorded)
{
    tree.recordWrites();
    {
        Instrumentation cursor;
        cursor.selectNode(NodeType::BMCUser);
        EXPECT_TRUE(cursor.setProperty(Properties::UserID, std::string("7")));
        EXPECT_TRUE(cursor.setProperty(Properties::Status, 16u));
        // The refused write is not recorded, which is why exactly two writes are expected below.
        // The cursor's scope ends before the read, which shows that the values outlive it.
        EXPECT_FALSE(cursor.setProperty(Properties::Name, 5u)) << "a string property refuses a number";
    }
    Instrumentation later;
    later.selectNode(NodeType::BMCUser);
    std::string id;
    EXPECT_TRUE(later.getProperty(Properties::UserID, id));
    EXPECT_EQ(id, "7");
    EXPECT_EQ(later.getNodeStatus(), 16u);

    const auto writes = tree.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].path, "/Root/Bmc/User1");
    EXPECT_EQ(writes[0].property, Properties::UserID);
    EXPECT_EQ(std::get<std::string>(writes[0].value), "7");
    EXPECT_EQ(std::get<unsigned>(writes[1].value), 16u);
}

TEST_F(InstrumentationTest, HooksRefuseAndThrow)
{
    // The get refusal applies only to User2. The set refusal has no path, so it applies to every
    // node.
    tree.refuseGet(Properties::Name, "/Root/Bmc/User2");
    tree.refuseSet(Properties::AlarmState);
    Instrumentation cursor;
    cursor.selectNode(NodeType::BMCUser);
    std::string name;
    EXPECT_TRUE(cursor.getProperty(Properties::Name, name));
    ++cursor;
    EXPECT_FALSE(cursor.getProperty(Properties::Name, name));
    cursor.selectNode(NodeType::BlueLight);
    EXPECT_FALSE(cursor.setProperty(Properties::AlarmState, 3u));
    EXPECT_EQ(std::get<unsigned>(*tree.value("/Root/Chassis/Light", Properties::AlarmState)), 0u);

    // after = 1 lets the first ++ through and makes the second one throw.
    tree.throwOn(EnvelopeCall::Next, 1, "tree gone");
    cursor.selectNode(NodeType::BMCUser);
    ++cursor;
    try {
        ++cursor;
        FAIL() << "the second step throws";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "tree gone");
    }
    // clearFaults also drops the refusal on User2's Name, so the cursor, still on User2, can read
    // it again.
    tree.clearFaults();
    EXPECT_TRUE(cursor.getProperty(Properties::Name, name));
}

// Readers and writers on the same nodes from several threads; every write is kept.
TEST_F(InstrumentationTest, ConcurrentReadersAndWriters)
{
    constexpr unsigned rounds = 200;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (unsigned i = 0; i < rounds; ++i) {
                Instrumentation cursor;
                for (cursor.selectNode(NodeType::BMCUser); cursor; ++cursor) {
                    // Even threads write eight copies of one letter, and odd threads check that
                    // every character equals the first. A mixed string means a reader saw a write
                    // half done. An empty string is tested against 'x' and so never counts.
                    if (t % 2 == 0) {
                        cursor.setProperty(Properties::UserID, std::string(8, static_cast<char>('a' + i % 26)));
                    } else {
                        std::string id;
                        if (cursor.getProperty(Properties::UserID, id) &&
                            id.find_first_not_of(id.empty() ? 'x' : id[0]) != std::string::npos) {
                            torn = true;
                        }
                    }
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_FALSE(torn);
    // Whichever write came last, User1's id must be one whole 8-character value.
    EXPECT_EQ(std::get<std::string>(*tree.value("/Root/Bmc/User1", Properties::UserID)).size(), 8u);
}

} // namespace
