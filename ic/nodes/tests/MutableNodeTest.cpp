/*
 * Tests a mutable node on its own: construction, status validation with its exception and log
 * event, MI id list changes, property storage, setters, and copy semantics. Failure paths are
 * checked through LogCapture. expectFailureEvent holds the fields every failure event shares, so
 * each case supplies only function, line and message. makeNode fixes every identifier except the
 * MI id list, so the expected messages share their node text.
 */
#include <ic/ICException.h>
#include <ic/MutableNode.h>

#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

using KTLog::testing::LogCapture;
using KTLog::testing::LoggedEvent;

// Every failure event from the mutable node carries this component and this level.
const char component[] = "Corvane.IC.Node.MutableNode";
const int failureLevel = 6000;

// The arguments are node id 11, linked id 12, the MI ids, sensor 3 and index 13, as the getters in
// the first test confirm.
IC::MutableNode makeNode(std::list<unsigned> miIds = {})
{
    return IC::MutableNode(11, 12, std::move(miIds), 3, 13);
}

// Checks one event field by field so that a mismatch names the exact field that differs.
void expectFailureEvent(const LoggedEvent& event, const std::string& function, int line, const std::string& text)
{
    EXPECT_EQ(event.function, function);
    EXPECT_EQ(event.file, "MutableNode");
    EXPECT_EQ(event.line, line);
    EXPECT_EQ(event.component, component);
    EXPECT_EQ(event.level, failureLevel);
    EXPECT_EQ(event.message, text);
}

// The MI id list keeps the given order and its duplicates. _enforceReadOnly reads false on
// MutableNode but true on Node, so the mutable class declares a static flag of its own that hides
// the base's.
TEST(MutableNodeTest, FreshNodeHasStatusZeroAndItsIdentifiers)
{
    IC::MutableNode const node(11, 12, {4, 7, 4}, 3, 13);
    EXPECT_EQ(node.getStatus(), 0u);
    EXPECT_EQ(node.getNodeId(), 11u);
    EXPECT_EQ(node.getLinkedId(), 12u);
    EXPECT_EQ(node.getIndex(), 13u);
    EXPECT_EQ(node.getSensor(), 3u);
    EXPECT_EQ(node.getMIIds(), (std::list<unsigned>{4, 7, 4}));
    EXPECT_FALSE(IC::MutableNode::_enforceReadOnly);
    EXPECT_TRUE(IC::Node::_enforceReadOnly);
}

// One case: a status to set, and whether setStatus must accept it.
struct StatusCase {
    unsigned status;
    bool accepted;
};

class SetStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Status 12 is set first, so a refused value can be seen to leave it unchanged. Accepted values
// log nothing. A refused value throws NodeInvalidStatus, logs exactly one failure event and keeps
// the old status.
TEST_P(SetStatusTest, StoresValidStatusesAndRefusesTheRestUnchanged)
{
    const StatusCase c = GetParam();
    IC::MutableNode node = makeNode();
    node.setStatus(12);
    LogCapture capture;
    if (c.accepted) {
        EXPECT_EQ(node.setStatus(c.status).getStatus(), 0);
        EXPECT_EQ(node.getStatus(), c.status);
        EXPECT_TRUE(capture.events().empty());
        return;
    }
    // The exception text, which the log repeats after a "setStatus: " prefix.
    std::string const text = std::to_string(c.status) + " is not a valid status. The largest possible status is 86";
    try {
        node.setStatus(c.status);
        ADD_FAILURE() << "no exception";
    } catch (const IC::NodeInvalidStatus& e) {
        EXPECT_EQ(e.what(), text);
    }
    EXPECT_EQ(node.getStatus(), 12u);
    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    expectFailureEvent(events[0], "IC::MutableNode::setStatus", 207, "setStatus: " + text);
    // The mutex was released as the exception left: the node still takes changes.
    EXPECT_EQ(node.setStatus(1).getStatus(), 0);
}

// Covers both sides of the largest status (86 and 87), plus the largest 32-bit unsigned value.
INSTANTIATE_TEST_SUITE_P(Statuses, SetStatusTest,
                         ::testing::Values(StatusCase{0, true}, StatusCase{86, true}, StatusCase{87, false},
                                           StatusCase{4294967295u, false}));

// A handler for ICException does not receive NodeInvalidStatus, so it is not a public subclass of
// ICException, and the outer handler gets it. what() returns a string type here, since a literal
// is joined to it with +.
TEST(MutableNodeTest, HandlerForTheBaseExceptionDoesNotReceiveInvalidStatus)
{
    IC::MutableNode node = makeNode();
    std::string caughtBy;
    try {
        try {
            node.setStatus(87);
        } catch (const IC::ICException&) {
            caughtBy = "ICException";
        }
    } catch (const IC::NodeInvalidStatus& e) {
        caughtBy = "NodeInvalidStatus: " + e.what();
    }
    EXPECT_EQ(caughtBy, "NodeInvalidStatus: 87 is not a valid status. The largest possible status is 86");
}

// One case: the MI change to make, the expected status and list after it, and the failure event
// expected, if any.
struct MICase {
    const char* name;
    bool add; // addMI, else delMI
    unsigned mi;
    std::uint8_t status;
    std::list<unsigned> after;
    const char* function;
    int line;
    const char* text; // empty when nothing is logged
};

class MIChangeTest : public ::testing::TestWithParam<MICase> {};

// Every case starts from ids {4, 7, 4, 5}, which holds a duplicate. Results carry only a status:
// the number is Empty and the message blank, whether the change succeeded or failed.
TEST_P(MIChangeTest, ChangesTheListOrAnswersAndLogsTheFailure)
{
    const MICase& c = GetParam();
    IC::MutableNode node = makeNode({4, 7, 4, 5});
    LogCapture capture;
    IC::Error const result = c.add ? node.addMI(c.mi) : node.delMI(c.mi);
    EXPECT_EQ(result.getStatus(), c.status);
    EXPECT_EQ(result.getNumber().getKind(), IC::Number::Empty);
    EXPECT_EQ(result.getMessage(), "");
    EXPECT_EQ(node.getMIIds(), c.after);
    const auto events = capture.events();
    if (std::string(c.text).empty()) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(events.size(), 1u);
        expectFailureEvent(events[0], c.function, c.line, c.text);
    }
}

// AddPresent refuses 5 with status 6 and leaves the list unchanged. DelFirstOfTwo removes only the
// first 4, leaving {7, 4, 5}. A missing id answers 5 at any size, and the largest value is printed
// in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, MIChangeTest,
    ::testing::Values(MICase{"AddNew", true, 9, 0, {4, 7, 4, 5, 9}, "", 0, ""},
                      MICase{"AddPresent",
                             true,
                             5,
                             6,
                             {4, 7, 4, 5},
                             "IC::MutableNode::addMI",
                             144,
                             "addMI: Node 3 Cannot add MI to MIIds , MIId 5 NodeId 5 already exists"},
                      MICase{"DelFirstOfTwo", false, 4, 0, {7, 4, 5}, "", 0, ""},
                      MICase{"DelMissing",
                             false,
                             9,
                             5,
                             {4, 7, 4, 5},
                             "IC::MutableNode::delMI",
                             179,
                             "delMI: Node 3 Cannot delete MI from MIIds, NodeId 9 not found"},
                      MICase{"DelLargeMissing",
                             false,
                             4294967295u,
                             5,
                             {4, 7, 4, 5},
                             "IC::MutableNode::delMI",
                             179,
                             "delMI: Node 3 Cannot delete MI from MIIds, NodeId 4294967295 not found"}),
    [](const ::testing::TestParamInfo<MICase>& info) { return std::string(info.param.name); });

// Starting from an empty list, the first add of 5 succeeds and the second is refused, so refusal
// depends on the current list and not on the initial one.
TEST(MutableNodeTest, SecondAddOfTheSameMIIsRefused)
{
    IC::MutableNode node = makeNode();
    EXPECT_EQ(node.addMI(5).getStatus(), 0);
    LogCapture capture;
    EXPECT_EQ(node.addMI(5).getStatus(), 6);
    EXPECT_EQ(node.getMIIds(), std::list<unsigned>{5});
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].message, "addMI: Node 3 Cannot add MI to MIIds , MIId 5 NodeId 5 already exists");
}

// A second set of the same key overwrites instead of adding, so the map keeps one entry holding
// "B". Reading an absent key fails with a nonzero status.
TEST(MutableNodeTest, SetPropertyReplacesAnExistingEntry)
{
    IC::MutableNode node = makeNode();
    EXPECT_EQ(node.setProperty(5, IC::PropertyValue::makeText("A")).getStatus(), 0);
    EXPECT_EQ(node.setProperty(5, IC::PropertyValue::makeText("B")).getStatus(), 0);
    IC::PropertyMap const properties = node.getProperties();
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties.at(5), IC::PropertyValue::makeText("B"));
    IC::PropertyValue value;
    EXPECT_EQ(node.getProperty(5, value).getStatus(), 0);
    EXPECT_EQ(value, IC::PropertyValue::makeText("B"));
    EXPECT_NE(node.getProperty(6, value).getStatus(), 0);
}

// getMIIds and getProperties return values: adding and overwriting entries in them leaves the
// node's list and map as they were.
TEST(MutableNodeTest, ReturnedListsAreCopies)
{
    IC::MutableNode node = makeNode({1});
    node.setProperty(1, IC::PropertyValue::makeUnsigned(1));
    std::list<unsigned> ids = node.getMIIds();
    ids.push_back(2);
    IC::PropertyMap properties = node.getProperties();
    properties[2] = IC::PropertyValue::makeUnsigned(2);
    properties[1] = IC::PropertyValue::makeUnsigned(9);
    EXPECT_EQ(node.getMIIds(), std::list<unsigned>{1});
    ASSERT_EQ(node.getProperties().size(), 1u);
    EXPECT_EQ(node.getProperties().at(1), IC::PropertyValue::makeUnsigned(1));
}

// The base Node's string conversion joins "Node", the sensor value 3 and the path. The parent set
// here does not appear in it.
TEST(MutableNodeTest, SettersChangeTheBaseNode)
{
    IC::MutableNode node = makeNode();
    EXPECT_EQ(node.setDescription("Fan 2").getStatus(), 0);
    EXPECT_EQ(node.setPath("/chassis/fan2").getStatus(), 0);
    EXPECT_EQ(node.setParent("/chassis").getStatus(), 0);
    EXPECT_EQ(node.getDescription(), "Fan 2");
    EXPECT_EQ(node.getPath(), "/chassis/fan2");
    const IC::Node& base = node;
    EXPECT_EQ(static_cast<std::string>(base), "Node 3 /chassis/fan2");
}

// Every field is copied, including status, description, path, MI ids and properties. The assigned
// node's earlier property 1 is gone, because assignment replaces its whole map.
TEST(MutableNodeTest, CopiesAndAssignmentsAreMemberWiseAndIndependent)
{
    IC::MutableNode source(1, 2, {3, 4}, 5, 6);
    source.setStatus(40);
    source.setDescription("Drive 0");
    source.setPath("/d0");
    source.setProperty(8, IC::PropertyValue::makeText("serial"));
    IC::MutableNode copy(source);
    IC::MutableNode assigned(9, 9, {9}, 9, 9);
    assigned.setProperty(1, IC::PropertyValue::makeText("gone"));
    assigned = source;
    for (IC::MutableNode* node : {&copy, &assigned}) {
        EXPECT_EQ(node->getNodeId(), 1u);
        EXPECT_EQ(node->getLinkedId(), 2u);
        EXPECT_EQ(node->getIndex(), 6u);
        EXPECT_EQ(node->getSensor(), 5u);
        EXPECT_EQ(node->getStatus(), 40u);
        EXPECT_EQ(node->getDescription(), "Drive 0");
        EXPECT_EQ(node->getPath(), "/d0");
        EXPECT_EQ(node->getMIIds(), (std::list<unsigned>{3, 4}));
        EXPECT_EQ(node->getProperties(), source.getProperties());
        // Each has a mutex of its own: changing the copy leaves the source alone.
        EXPECT_EQ(node->addMI(7).getStatus(), 0);
    }
    // addMI(7) succeeded on both the copy and the assigned node, while the source still holds {3,
    // 4}, so neither shares the source's list.
    EXPECT_EQ(source.getMIIds(), (std::list<unsigned>{3, 4}));
}

} // namespace
