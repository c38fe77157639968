/*
 * Google Test checks of IC::Node: the state of a fresh node, setting and reading properties, and
 * copying and assigning a node. A test subclass fills the protected status, description and path.
 */
#include <ic/Node.h>

#include <gtest/gtest.h>

namespace {

// Gives tests access to the fields a derived node sets.
class TestNode : public IC::Node {
public:
    explicit TestNode(unsigned sensorValue) : IC::Node(sensorValue) {}
    void set(unsigned newStatus, const std::string& newDescription, const std::string& newPath)
    {
        // Takes the node's mutex for all three writes, so they land as one change.
        RQ::MutexLock lock(nodeMutex);
        status = newStatus;
        description = newDescription;
        path = newPath;
    }
};

TEST(NodeTest, FreshNodeHasSensorAndNothingElse)
{
    IC::Node const node(3);
    EXPECT_EQ(node.getSensor(), 3u);
    EXPECT_EQ(node.getStatus(), 0u);
    EXPECT_EQ(node.getDescription(), "");
    EXPECT_EQ(node.getPath(), "");
    EXPECT_TRUE(node.getProperties().empty());
    EXPECT_TRUE(IC::Node::_enforceReadOnly);
}

TEST(NodeTest, PropertiesAreSetReadAndMissedWithoutChangingTheValue)
{
    IC::Node node(1);
    EXPECT_EQ(node.setProperty(5, IC::PropertyValue::makeText("A")).getStatus(), 0);
    // A second set for the same id replaces the value, so the map below still holds one entry.
    EXPECT_EQ(node.setProperty(5, IC::PropertyValue::makeText("B")).getStatus(), 0);
    IC::PropertyValue value = IC::PropertyValue::makeUnsigned(9);
    // A miss answers PropertyNotFound and leaves the out argument as it was, as the next line
    // checks.
    EXPECT_EQ(node.getProperty(6, value).getStatus(), IC::Node::PropertyNotFound);
    EXPECT_EQ(value, IC::PropertyValue::makeUnsigned(9));
    EXPECT_EQ(node.getProperty(5, value).getStatus(), 0);
    EXPECT_EQ(value, IC::PropertyValue::makeText("B"));
    EXPECT_EQ(node.getProperties().size(), 1u);
}

TEST(NodeTest, CopyAndAssignmentCopyEveryFieldAndLeaveUsableMutexes)
{
    TestNode source(4);
    source.set(7, "Fan 1", "/a/b");
    source.setProperty(1, IC::PropertyValue::makeText("x"));
    TestNode copy(source);
    TestNode assigned(9);
    assigned.setProperty(2, IC::PropertyValue::makeText("old"));
    // assigned held property 2 before this. The checks below expect source's map only, so
    // assignment replaces the map rather than merging it.
    assigned = source;
    for (const TestNode* node : {&copy, &assigned}) {
        EXPECT_EQ(node->getSensor(), 4u);
        EXPECT_EQ(node->getStatus(), 7u);
        EXPECT_EQ(node->getDescription(), "Fan 1");
        EXPECT_EQ(node->getPath(), "/a/b");
        EXPECT_EQ(node->getProperties(), source.getProperties());
        // The string form is the sensor and then the path: Node 4 /a/b.
        EXPECT_EQ(static_cast<std::string>(*node), "Node 4 /a/b");
    }
    TestNode& self = assigned;
    // Self-assignment through a reference must keep the one property.
    assigned = self;
    EXPECT_EQ(assigned.getProperties().size(), 1u);
}

} // namespace
