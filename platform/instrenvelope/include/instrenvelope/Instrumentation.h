// A cursor over the agent's instrumentation tree.
//
// The tree lives once per process. On first use it is loaded from the sources the environment
// names (see docs/instrenvelope.md):
//   QV_INSTRUMENTATION_TREE  a JSON tree file;
//   QV_SMBIOS_TABLE          a raw SMBIOS table (bare, or a dump with its entry point) whose
//                            structures become SmbiosTable nodes; "none" for no SMBIOS nodes;
//                            unset: the machine's own table, else QV_SMBIOS_FALLBACK.
// A source that cannot be read or understood makes every member throw RQ::TreeSourceError.
// Values written through setProperty stay in the tree for the life of the process.
#ifndef INSTRENVELOPE_INSTRUMENTATION_H
#define INSTRENVELOPE_INSTRUMENTATION_H

#include <instrenvelope/Api.h>
#include <instrenvelope/NodeLexicon.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace RQ {

namespace envelope {
struct Node;
}

// A tree source (tree file or SMBIOS table) could not be read or understood; what() names the
// source and the problem.
class INSTRENVELOPE_API TreeSourceError : public std::runtime_error {
public:
    explicit TreeSourceError(const std::string& message);
    TreeSourceError(const TreeSourceError&) = default;
    TreeSourceError& operator=(const TreeSourceError&) = default;
    ~TreeSourceError() override;
};

class INSTRENVELOPE_API Instrumentation {
public:
    Instrumentation();
    Instrumentation(const Instrumentation& other);
    Instrumentation& operator=(const Instrumentation& other);
    ~Instrumentation();

    // Selects every node of the kind, in tree order; the cursor stands on the first, if any.
    void selectNode(NodeLexicon::NodeType kind);
    // Moves to the node at the path; the cursor stands on nothing when there is none.
    void selectNode(const std::string& path);

    // True while the cursor stands on a node.
    explicit operator bool() const;
    // Moves to the next node of the selection.
    Instrumentation& operator++();

    // The members below read the node the cursor stands on; without one they throw
    // std::logic_error.
    std::string getNodeDescription() const;
    std::string getPathToNode() const;
    std::string getPathToParentNode() const;
    // 1 means enabled.
    unsigned getNodeStatus() const;
    // A path's printable text: bytes below 0x20 and 0x7F are shown as \xHH.
    std::string convertPathToString(const std::string& path) const;

    // True when the node has the property with a value of that type; value is changed only then.
    bool getProperty(NodeLexicon::Properties id, unsigned& value) const;
    bool getProperty(NodeLexicon::Properties id, std::string& value) const;
    bool getProperty(NodeLexicon::Properties id, std::vector<unsigned>& value) const;
    bool getProperty(NodeLexicon::Properties id, std::vector<std::string>& value) const;

    // True when the node took the value: it has no value of another type under that identifier.
    // Writing Properties::Status also sets the node's status.
    bool setProperty(NodeLexicon::Properties id, const unsigned& value);
    bool setProperty(NodeLexicon::Properties id, const std::string& value);

private:
    envelope::Node& current() const;

    std::vector<std::shared_ptr<envelope::Node>> selection_;
    std::size_t position_;
};

} // namespace RQ

#endif
