// Test hooks of the instrumentation envelope: a tree built by the test, faults, and a record of
// writes. Linked only by tests (target instrenvelope_testing).
#ifndef INSTRENVELOPE_TESTTREE_H
#define INSTRENVELOPE_TESTTREE_H

#include <instrenvelope/NodeLexicon.h>
#include <instrenvelope/detail/TreeTypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RQ {
namespace testing {

using PropertyValue = envelope::PropertyValue;
// A node as the test describes it: path, kind, description, status and properties.
using TestNode = envelope::NodeSpec;
// The members of RQ::Instrumentation that can be made to throw.
using EnvelopeCall = envelope::Call;
// A value a setProperty call left on a node.
using RecordedWrite = envelope::Write;

// While it lives, the process's tree is the one the test builds (empty at first), and nothing is
// loaded from the environment. Its end clears faults and the tree; the next use of the envelope
// then loads from the environment again.
class TestTree {
public:
    TestTree();
    ~TestTree();
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    void add(TestNode node);
    // The nodes of a tree file, or of a raw SMBIOS table (file or bytes); errors as on loading.
    void addTreeFile(const std::string& fileName);
    void addSmbiosFile(const std::string& fileName);
    void addSmbiosTable(const std::vector<std::uint8_t>& table, const std::string& source = "test table");

    // From the (after + 1)th call on, the member throws std::runtime_error(what).
    void throwOn(EnvelopeCall call, unsigned after = 0, const std::string& what = "injected envelope fault");
    // getProperty / setProperty of the property answer false (on the node at path, or on all).
    void refuseGet(NodeLexicon::Properties id, const std::string& path = std::string());
    void refuseSet(NodeLexicon::Properties id, const std::string& path = std::string());
    void clearFaults();

    void recordWrites();
    std::vector<RecordedWrite> writes() const;

    // A node's current value, read past the faults; nothing when it has none.
    std::optional<PropertyValue> value(const std::string& path, NodeLexicon::Properties id) const;
};

// Drops the tree so that the next use of the envelope loads it from the environment.
void reloadFromEnvironment();

} // namespace testing
} // namespace RQ

#endif
