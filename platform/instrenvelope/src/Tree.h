// The process's instrumentation tree and the hooks that the test library reaches. Internal to
// instrenvelope and its test library.
#ifndef INSTRENVELOPE_TREE_H
#define INSTRENVELOPE_TREE_H

#include <instrenvelope/Api.h>
#include <instrenvelope/NodeLexicon.h>
#include <instrenvelope/detail/TreeTypes.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace RQ {
namespace envelope {

// A node of the tree. Its values are guarded by the tree's lock.
struct Node {
    NodeSpec spec;
};

class INSTRENVELOPE_API Tree {
public:
    static Tree& instance();

    // Loads from the environment on first use; throws RQ::TreeSourceError when that failed.
    void ensureLoaded();

    std::vector<std::shared_ptr<Node>> select(unsigned kind);
    std::shared_ptr<Node> find(const std::string& path);

    bool get(const Node& node, unsigned id, PropertyValue& value);
    bool set(Node& node, unsigned id, const PropertyValue& value);
    NodeSpec snapshot(const Node& node);

    // Test hooks.
    void reset();            // empty, and no loading from the environment
    void forget();           // empty; the next use loads from the environment
    void add(NodeSpec spec); // throws std::invalid_argument on a duplicate path
    void addAll(std::vector<NodeSpec> specs);
    void throwOn(Call call, unsigned after, const std::string& what);
    void refuse(Access access, unsigned property, const std::string& path);
    void clearFaults();
    void recordWrites(bool on);
    std::vector<Write> writes();

    // Counts a call and throws when a fault is armed for it.
    void check(Call call);
    bool refused(Access access, unsigned property, const Node& node);

private:
    Tree();
    void loadFromEnvironment();
    void addLocked(NodeSpec spec);
    enum class State { Unloaded, Loaded, Failed };
    void clearLocked(State next);

    std::mutex mutex_;
    State state_;
    std::string failure_;
    std::vector<std::shared_ptr<Node>> nodes_;
    std::unordered_map<std::string, std::shared_ptr<Node>> byPath_;
    std::map<unsigned, std::vector<std::shared_ptr<Node>>> byKind_;

    struct ThrowFault {
        Call call;
        unsigned after;
        unsigned seen;
        std::string what;
    };
    struct Refusal {
        Access access;
        unsigned property;
        std::string path;
    };
    std::atomic<bool> faultsArmed_;
    std::vector<ThrowFault> throwFaults_;
    std::vector<Refusal> refusals_;
    bool recording_;
    std::vector<Write> writes_;
};

// Sources.
INSTRENVELOPE_API std::vector<NodeSpec> readTreeFile(const std::string& fileName);
// The nodes of a tree file's text; fileName names it in error texts.
INSTRENVELOPE_API std::vector<NodeSpec> parseTree(const std::string& text, const std::string& fileName);
INSTRENVELOPE_API std::vector<NodeSpec> smbiosNodes(const std::vector<std::uint8_t>& table, const std::string& source);
// The SMBIOS table the environment names, else the machine's own, else the fallback the
// environment names; empty when there is none. sourceName tells where it came from (empty
// when there is none).
std::vector<std::uint8_t> findSmbiosTable(std::string& sourceName);
INSTRENVELOPE_API std::vector<std::uint8_t> readBinaryFile(const std::string& fileName);

// Node kind and property names of the lexicon; false when unknown.
bool nodeTypeFromName(const std::string& name, unsigned& value);
bool propertyFromName(const std::string& name, unsigned& value);

} // namespace envelope
} // namespace RQ

#endif
