/*
 * Forwards every TestTree call to the process-wide envelope::Tree instance. The test objects
 * therefore hold no state, and two live TestTree objects would share one tree. The constructor and
 * the destructor both clear faults and stop recording; the constructor then resets the tree and
 * the destructor forgets it.
 */
#include <instrenvelope/TestTree.h>

#include "../../src/Tree.h"

namespace RQ {
namespace testing {
namespace {

envelope::Tree& tree()
{
    return envelope::Tree::instance();
}

} // namespace

TestTree::TestTree()
{
    tree().clearFaults();
    tree().recordWrites(false);
    tree().reset();
}

TestTree::~TestTree()
{
    tree().clearFaults();
    tree().recordWrites(false);
    tree().forget();
}

void TestTree::add(TestNode node)
{
    tree().add(std::move(node));
}

void TestTree::addTreeFile(const std::string& fileName)
{
    tree().addAll(envelope::readTreeFile(fileName));
}

void TestTree::addSmbiosFile(const std::string& fileName)
{
    addSmbiosTable(envelope::readBinaryFile(fileName), fileName);
}

void TestTree::addSmbiosTable(const std::vector<std::uint8_t>& table, const std::string& source)
{
    tree().addAll(envelope::smbiosNodes(table, source));
}

void TestTree::throwOn(EnvelopeCall call, unsigned after, const std::string& what)
{
    tree().throwOn(call, after, what);
}

void TestTree::refuseGet(NodeLexicon::Properties id, const std::string& path)
{
    tree().refuse(envelope::Access::Get, id, path);
}

void TestTree::refuseSet(NodeLexicon::Properties id, const std::string& path)
{
    tree().refuse(envelope::Access::Set, id, path);
}

void TestTree::clearFaults()
{
    tree().clearFaults();
}

void TestTree::recordWrites()
{
    tree().recordWrites(true);
}

std::vector<RecordedWrite> TestTree::writes() const
{
    return tree().writes();
}

// Tries each alternative of PropertyValue in turn (unsigned, string, vector of unsigned, vector of
// string) and returns the first for which tree().get succeeds, since a read only succeeds for the
// stored type. A node that exists but lacks the property also gives nothing.
std::optional<PropertyValue> TestTree::value(const std::string& path, NodeLexicon::Properties id) const
{
    const std::shared_ptr<envelope::Node> node = tree().find(path);
    if (!node) {
        return std::nullopt;
    }
    for (std::size_t type = 0; type < std::variant_size<PropertyValue>::value; ++type) {
        PropertyValue probe;
        switch (type) {
        case 0: probe = 0u; break;
        case 1: probe = std::string(); break;
        case 2: probe = std::vector<unsigned>(); break;
        default: probe = std::vector<std::string>(); break;
        }
        if (tree().get(*node, id, probe)) {
            return probe;
        }
    }
    return std::nullopt;
}

// Unlike the destructor, this leaves write recording as it is.
void reloadFromEnvironment()
{
    tree().clearFaults();
    tree().forget();
}

} // namespace testing
} // namespace RQ
