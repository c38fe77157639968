/*
 * Tests how a composite node answers reads and writes by combining the mutable nodes it was built
 * over rather than its own base state. The fixture creates each child through child() and keeps
 * ownership in a vector of unique pointers, so the raw pointers handed to composites stay valid
 * for the whole test. composite() builds every composite with the same identifiers, so only the
 * child list differs between cases. ownProperties reads the base MutableNode's map directly,
 * bypassing the composite's merged view, which lets a test tell a write stored on the composite
 * itself from one pushed to its children.
 */
#include <ic/CompositeNode.h>
#include <ic/MutableNode.h>

#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KTLog::testing::LogCapture;

// Wraps makeText so that expected and stored values are built the same way and compare equal by
// value.
IC::PropertyValue text(const char* value)
{
    return IC::PropertyValue::makeText(value);
}

// Owns the MI nodes that composites under test refer to.
class CompositeNodeTest : public ::testing::Test {
protected:
    // Each child gets a distinct node id counted from 100 by how many children exist (the first is
    // 100, the second 101). The other constructor arguments are fixed, so children differ only by
    // id, status and description. The default status 0 and empty description keep a child neutral
    // for the status and description rules.
    IC::MutableNode* child(unsigned status = 0, const std::string& description = std::string())
    {
        // Growing the vector moves the unique_ptrs but not the nodes, so pointers returned by
        // earlier calls stay valid.
        children_.emplace_back(new IC::MutableNode(100 + unsigned(children_.size()), 0, {}, 30, 0));
        IC::MutableNode* node = children_.back().get();
        node->setStatus(status);
        node->setDescription(description);
        return node;
    }

    // The list is taken by value and moved into the constructor, and every composite here is built
    // with the same arguments 1, 2, {}, 3, 4.
    static IC::CompositeNode composite(std::list<IC::Node*> over)
    {
        return IC::CompositeNode(std::move(over), 1, 2, {}, 3, 4);
    }

    // The composite's own properties, as its base mutable node keeps them.
    static IC::PropertyMap ownProperties(const IC::CompositeNode& node)
    {
        // The qualified call selects the base-class getProperties, so the composite's merged
        // override is bypassed.
        return node.IC::MutableNode::getProperties();
    }

private:
    // Fixture members outlive the locals of the test body, so every child is still alive while any
    // composite that points at it exists.
    std::vector<std::unique_ptr<IC::MutableNode>> children_;
};

// With an empty child list, status and description ignore what was set on the composite: status
// stays 0 and description empty after setting 20 and "Own". Properties instead fall through to the
// base: a set value is stored there and reads back, and a missing key fails with a nonzero status.
TEST_F(CompositeNodeTest, WithoutChildrenItAnswersFromItsOwnBase)
{
    IC::CompositeNode node = composite({});
    node.setStatus(20);
    node.setDescription("Own");
    EXPECT_EQ(node.getStatus(), 0u);
    EXPECT_EQ(node.getDescription(), "");
    EXPECT_EQ(node.setProperty(5, text("A")).getStatus(), 0);
    IC::PropertyValue value;
    EXPECT_EQ(node.getProperty(5, value).getStatus(), 0);
    EXPECT_EQ(value, text("A"));
    EXPECT_NE(node.getProperty(6, value).getStatus(), 0);
    EXPECT_EQ(node.getProperties(), (IC::PropertyMap{{5, text("A")}}));
}

// One case: the children's statuses in construction order, and the status the composite must
// report.
struct StatusCase {
    const char* name;
    std::vector<unsigned> children;
    unsigned expected;
};

class CompositeStatusTest : public CompositeNodeTest, public ::testing::WithParamInterface<StatusCase> {};

// The composite's own status 20 is set after construction and never shows. Children 3 and 7 give
// 7, and so do 7 and 3, so child order does not matter. With no children the result is 0.
TEST_P(CompositeStatusTest, IsTheLargestChildStatusNotItsOwn)
{
    std::list<IC::Node*> over;
    for (unsigned status : GetParam().children) {
        over.push_back(child(status));
    }
    IC::CompositeNode node = composite(over);
    node.setStatus(20);
    EXPECT_EQ(node.getStatus(), GetParam().expected);
}

// The last lambda turns each case name into the test-name suffix, so names must be unique valid
// identifiers. Largest uses 86, the largest status setStatus accepts.
INSTANTIATE_TEST_SUITE_P(Cases, CompositeStatusTest,
                         ::testing::Values(StatusCase{"None", {}, 0}, StatusCase{"ThreeAndSeven", {3, 7}, 7},
                                           StatusCase{"SevenAndThree", {7, 3}, 7}, StatusCase{"AllZero", {0, 0}, 0},
                                           StatusCase{"Largest", {86, 85}, 86}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// One case: the children's descriptions in order, and the description the composite must report.
struct DescriptionCase {
    const char* name;
    std::vector<const char*> children;
    const char* expected;
};

class CompositeDescriptionTest : public CompositeNodeTest, public ::testing::WithParamInterface<DescriptionCase> {};

// The composite's own "Own" never appears. The first child whose description is non-empty and does
// not begin with exactly "Dummy" (compared case-sensitively) is reported, and with none the result
// is empty. In SkipsEmptyAndDummy, "" and "Dummy fan" are passed over and "Fan 2" wins, though
// "Fan 3" follows. "DummyX" is also skipped, so the test is on the prefix.
TEST_P(CompositeDescriptionTest, IsTheFirstRealChildDescription)
{
    std::list<IC::Node*> over;
    for (const char* description : GetParam().children) {
        over.push_back(child(0, description));
    }
    IC::CompositeNode node = composite(over);
    node.setDescription("Own");
    EXPECT_EQ(node.getDescription(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeDescriptionTest,
    ::testing::Values(DescriptionCase{"SkipsEmptyAndDummy", {"", "Dummy fan", "Fan 2", "Fan 3"}, "Fan 2"},
                      DescriptionCase{"LowerCaseDummyIsTaken", {"dummy fan", "Fan 2"}, "dummy fan"},
                      DescriptionCase{"ShortTextIsTaken", {"Dum", "Fan 2"}, "Dum"},
                      DescriptionCase{"ExactDummyIsSkipped", {"Dummy", "DummyX"}, ""},
                      DescriptionCase{"NoChildren", {}, ""}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

// For the merged map, the composite's own entry for key 5 ("A") beats the first child's "B". For
// key 6 the first child's "C" beats the second's "D", and key 7 comes only from the second child.
// The qualified base setProperty stores on the composite itself and does not forward to children.
TEST_F(CompositeNodeTest, OwnPropertiesWinThenEarlierChildren)
{
    IC::MutableNode* first = child();
    IC::MutableNode* second = child();
    first->setProperty(5, text("B"));
    first->setProperty(6, text("C"));
    second->setProperty(6, text("D"));
    second->setProperty(7, text("E"));
    IC::CompositeNode node = composite({first, second});
    node.IC::MutableNode::setProperty(5, text("A"));
    EXPECT_EQ(node.getProperties(), (IC::PropertyMap{{5, text("A")}, {6, text("C")}, {7, text("E")}}));
}

// A single lookup uses a different precedence from getProperties: children are searched first, in
// order, and only then the composite's own map. Key 5 yields the second child's "B" over the own
// "A", key 6 the first child's "C", key 8 exists only on the composite, and key 9 fails with
// PropertyNotFound.
TEST_F(CompositeNodeTest, GetPropertyTakesTheFirstChildThatHasItElseItsOwn)
{
    IC::MutableNode* first = child();
    IC::MutableNode* second = child();
    first->setProperty(6, text("C"));
    second->setProperty(5, text("B"));
    second->setProperty(6, text("D"));
    IC::CompositeNode node = composite({first, second});
    node.IC::MutableNode::setProperty(5, text("A"));
    node.IC::MutableNode::setProperty(8, text("own"));
    IC::PropertyValue value;
    EXPECT_EQ(node.getProperty(5, value).getStatus(), 0);
    EXPECT_EQ(value, text("B"));
    EXPECT_EQ(node.getProperty(6, value).getStatus(), 0);
    EXPECT_EQ(value, text("C"));
    EXPECT_EQ(node.getProperty(8, value).getStatus(), 0);
    EXPECT_EQ(value, text("own"));
    EXPECT_EQ(node.getProperty(9, value).getStatus(), IC::Node::PropertyNotFound);
}

// One case: whether each child already holds key 5 before the write, the status the write must
// return, and whether the composite's own map ends up holding the new value.
struct SetPropertyCase {
    const char* name;
    bool firstHasIt;
    bool secondHasIt;
    std::uint8_t result;
    bool ownKeepsIt;
};

class CompositeSetPropertyTest : public CompositeNodeTest, public ::testing::WithParamInterface<SetPropertyCase> {};

// Key 5 is placed as "old" only on the chosen children. Own key 1 gives the composite a non-empty
// map, so a write landing there is visible. A child without the key stays empty, so the write is
// never added to a child that lacked it.
TEST_P(CompositeSetPropertyTest, EveryChildWithThePropertyTakesTheValue)
{
    const SetPropertyCase& c = GetParam();
    IC::MutableNode* first = child();
    IC::MutableNode* second = child();
    if (c.firstHasIt) {
        first->setProperty(5, text("old"));
    }
    if (c.secondHasIt) {
        second->setProperty(5, text("old"));
    }
    IC::CompositeNode node = composite({first, second});
    node.IC::MutableNode::setProperty(1, text("own"));

    IC::Error const result = node.setProperty(5, text("new"));

    EXPECT_EQ(result.getStatus(), c.result);
    // Pairs each child with whether it held key 5 before the write.
    for (const auto& entry : {std::make_pair(first, c.firstHasIt), std::make_pair(second, c.secondHasIt)}) {
        IC::PropertyValue value;
        if (entry.second) {
            EXPECT_EQ(entry.first->getProperty(5, value).getStatus(), 0);
            EXPECT_EQ(value, text("new"));
        } else {
            EXPECT_TRUE(entry.first->getProperties().empty());
        }
    }
    // Only in Neither does no child hold key 5, and there the value is stored on the composite
    // itself. In every other case the own map keeps key 1 alone.
    IC::PropertyMap own{{1, text("own")}};
    if (c.ownKeepsIt) {
        own[5] = text("new");
    }
    EXPECT_EQ(ownProperties(node), own);
}

// The result is that of the last operation performed: a later child without the property turns
// an accepted value into its getProperty failure.
INSTANTIATE_TEST_SUITE_P(Cases, CompositeSetPropertyTest,
                         ::testing::Values(SetPropertyCase{"FirstOnly", true, false, IC::Node::PropertyNotFound, false},
                                           SetPropertyCase{"SecondOnly", false, true, 0, false},
                                           SetPropertyCase{"Both", true, true, 0, false},
                                           SetPropertyCase{"Neither", false, false, 0, true}),
                         [](const ::testing::TestParamInfo<SetPropertyCase>& info) { return info.param.name; });

// An inner composite used as a child is read through its own rules. Outer status is 9 (b's), not
// inner's own 80 nor c's 5. Description comes from b because a's begins with "Dummy". The inner
// composite's own key 8 appears in outer's map because inner's getProperties includes its own map.
// For key 6, b's "b6" wins over c's "c6" because inner comes first.
TEST_F(CompositeNodeTest, NestedCompositeAnswersByItsOwnRules)
{
    IC::MutableNode* a = child(3, "Dummy inner");
    IC::MutableNode* b = child(9, "Inner fan");
    IC::MutableNode* c = child(5, "Outer fan");
    a->setProperty(5, text("a5"));
    b->setProperty(6, text("b6"));
    c->setProperty(6, text("c6"));
    c->setProperty(7, text("c7"));
    IC::CompositeNode inner = composite({a, b});
    inner.setStatus(80);
    inner.setDescription("Inner own");
    inner.IC::MutableNode::setProperty(8, text("inner own"));
    IC::CompositeNode outer = composite({&inner, c});

    EXPECT_EQ(outer.getStatus(), 9u);
    EXPECT_EQ(outer.getDescription(), "Inner fan");
    EXPECT_EQ(outer.getProperties(),
              (IC::PropertyMap{{5, text("a5")}, {6, text("b6")}, {7, text("c7")}, {8, text("inner own")}}));

    // Property 6 reaches b through the inner composite, and c directly.
    EXPECT_EQ(outer.setProperty(6, text("new")).getStatus(), 0);
    IC::PropertyValue value;
    b->getProperty(6, value);
    EXPECT_EQ(value, text("new"));
    c->getProperty(6, value);
    EXPECT_EQ(value, text("new"));
    // No child of outer lacked a path to key 6, and outer's own map stays empty, so the value went
    // only to children.
    EXPECT_TRUE(ownProperties(outer).empty());

    // Property 8 is the inner composite's own: the inner node accepts it for itself, and the
    // result is the last child's (c's) getProperty failure.
    EXPECT_EQ(outer.setProperty(8, text("8 new")).getStatus(), IC::Node::PropertyNotFound);
    // at() throws if key 8 is absent, so a missing entry fails the test instead of comparing
    // against a default value.
    EXPECT_EQ(ownProperties(inner).at(8), text("8 new"));
    EXPECT_TRUE(ownProperties(outer).empty());
}

// addMINode returns true only for a pointer not already among the children. Each call, accepted or
// refused, logs two events at level 3000: entry, then exit with the node's address and the
// outcome. The expected address is formatted by streaming the pointer as a const void*.
TEST_F(CompositeNodeTest, AddMINodeAddsOnceAndLogsEntryAndExit)
{
    IC::MutableNode* mi = child();
    IC::CompositeNode node = composite({});
    std::ostringstream address;
    address << static_cast<const void*>(mi);
    // Capture starts after the child and composite exist, so only addMINode events are recorded.
    LogCapture capture;

    EXPECT_TRUE(node.addMINode(mi));
    EXPECT_FALSE(node.addMINode(mi));

    mi->setStatus(4);
    EXPECT_EQ(node.getStatus(), 4u) << "the node is a child once";
    // The child's path was never set, so deleting by the empty path removes it and status falls
    // back to 0. delNode adds nothing to the four expected events.
    node.delNode("");
    EXPECT_EQ(node.getStatus(), 0u);
    const auto events = capture.events();
    ASSERT_EQ(events.size(), 4u);
    const std::vector<std::pair<int, std::string>> expected{
        {95, "addNode: mapping properties for node " + address.str()},
        {115, "addNode: exit, " + address.str() + " added=TRUE"},
        {95, "addNode: mapping properties for node " + address.str()},
        {115, "addNode: exit, " + address.str() + " added=FALSE"}};
    // Every event must come from addMINode in the composite's source file and component, with the
    // expected line and message in order.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].function, "IC::CompositeNode::addMINode");
        EXPECT_EQ(events[i].file, "CompositeNode");
        EXPECT_EQ(events[i].component, "Corvane.IC.Node.MutableNode.CompositeNode");
        EXPECT_EQ(events[i].level, 3000);
        EXPECT_EQ(events[i].line, expected[i].first);
        EXPECT_EQ(events[i].message, expected[i].second);
    }
}

// delNode compares paths exactly and case-sensitively, so "/FAN" and the prefix "/fa" match
// nothing and return false. "/fan" removes both a and c in one call and leaves b, so status
// becomes 2. A second call finds nothing.
TEST_F(CompositeNodeTest, DelNodeRemovesEveryChildWithThePath)
{
    IC::MutableNode* a = child(1);
    IC::MutableNode* b = child(2);
    IC::MutableNode* c = child(3);
    a->setPath("/fan");
    b->setPath("/psu");
    c->setPath("/fan");
    IC::CompositeNode node = composite({a, b, c});
    EXPECT_FALSE(node.delNode("/FAN"));
    EXPECT_FALSE(node.delNode("/fa"));
    EXPECT_EQ(node.getStatus(), 3u);
    EXPECT_TRUE(node.delNode("/fan"));
    EXPECT_EQ(node.getStatus(), 2u);
    EXPECT_FALSE(node.delNode("/fan"));
}

TEST_F(CompositeNodeTest, DelMIIsTheMutableNodes)
{
    // Built directly with MI id list {4}, the composite answers delMI as a plain mutable node
    // does. A missing id 9 answers 5 with one failure event, and the present id 4 is removed with
    // status 0 and no further event.
    IC::CompositeNode node(std::list<IC::Node*>{}, 1, 2, {4}, 3, 4);
    LogCapture capture;
    EXPECT_EQ(node.delMI(9).getStatus(), 5);
    EXPECT_EQ(node.delMI(4).getStatus(), 0);
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].message, "delMI: Node 3 Cannot delete MI from MIIds, NodeId 9 not found");
}

// Copies and assignments of a composite hold the same child pointers as the source, not copies of
// the children. After the source is deleted, a status change on a shows through the copy, and the
// assigned composite still reports a's description. Deleting the composite leaves a, owned by the
// fixture, alive and readable.
TEST_F(CompositeNodeTest, CopiesShareTheChildrenAndDestructionLeavesThemAlive)
{
    IC::MutableNode* a = child(6, "Fan 1");
    // composite() returns by value, and new copies the result onto the heap so it can be deleted
    // before its copies.
    auto* node = new IC::CompositeNode(composite({a}));
    IC::CompositeNode copy(*node);
    IC::CompositeNode assigned = composite({});
    assigned = *node;
    delete node;
    a->setStatus(7);
    EXPECT_EQ(copy.getStatus(), 7u);
    EXPECT_EQ(assigned.getDescription(), "Fan 1");
    EXPECT_EQ(a->getDescription(), "Fan 1");
}

} // namespace
