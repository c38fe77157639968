/*
 * A process-wide instrumentation tree. The singleton loads its nodes lazily from the environment,
 * first a JSON tree file and then an SMBIOS table, and indexes them by path and by kind. One mutex
 * guards the indexes and every node's values. Nodes are handed out as shared pointers, so a handle
 * stays usable after the tree is cleared. Test hooks can empty or refill the tree, arm faults that
 * throw on counted calls or refuse property access, and record each successful set.
 */
#include "Tree.h"

#include <instrenvelope/Instrumentation.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace RQ {
namespace envelope {
namespace {

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

Tree& Tree::instance()
{
    static Tree tree;
    return tree;
}

Tree::Tree() : state_(State::Unloaded), faultsArmed_(false), recording_(false) {}

// Loading runs only while the state is Unloaded. A failure message is kept, so each later call
// rethrows it until forget() resets the state.
void Tree::ensureLoaded()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Unloaded) {
        try {
            loadFromEnvironment();
            state_ = State::Loaded;
        } catch (const std::exception& e) {
            // Nodes added before the failure are dropped, so a failed load leaves an empty tree.
            clearLocked(State::Failed);
            failure_ = e.what();
        }
    }
    if (state_ == State::Failed) {
        throw TreeSourceError(failure_);
    }
}

void Tree::loadFromEnvironment()
{
    // Duplicate-path errors from addLocked are reworded to name the source that caused them.
    auto addFrom = [this](std::vector<NodeSpec> specs, const std::string& source) {
        try {
            for (NodeSpec& spec : specs) {
                addLocked(std::move(spec));
            }
        } catch (std::invalid_argument const& e) {
            throw TreeSourceError(source + ": " + e.what());
        }
    };
    // Tree-file nodes are added first, so an SMBIOS node with the same path is the one reported as
    // a duplicate.
    if (const char* file = environment("QV_INSTRUMENTATION_TREE")) {
        addFrom(readTreeFile(file), std::string("tree file '") + file + "'");
    }
    std::string source;
    const std::vector<std::uint8_t> table = findSmbiosTable(source);
    // An empty source means no table was found or SMBIOS was turned off, and nothing is added.
    if (!source.empty()) {
        addFrom(smbiosNodes(table, source), "SMBIOS table '" + source + "'");
    }
}

std::vector<std::shared_ptr<Node>> Tree::select(unsigned kind)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byKind_.find(kind);
    // Returns a copy of the list, so callers iterate it without holding the lock.
    return found == byKind_.end() ? std::vector<std::shared_ptr<Node>>() : found->second;
}

std::shared_ptr<Node> Tree::find(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : found->second;
}

// The caller picks the expected type by the alternative its value holds. A missing property or one
// of another type returns false; for example, asking with a string for an unsigned property fails.
bool Tree::get(const Node& node, unsigned id, PropertyValue& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = node.spec.properties.find(id);
    if (found == node.spec.properties.end() || found->second.index() != value.index()) {
        return false;
    }
    value = found->second;
    return true;
}

// A new property may take any type, but an existing one keeps its type. Setting Status as an
// unsigned also updates spec.status, keeping the two in step.
bool Tree::set(Node& node, unsigned id, const PropertyValue& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = node.spec.properties.find(id);
    if (found != node.spec.properties.end() && found->second.index() != value.index()) {
        return false;
    }
    node.spec.properties[id] = value;
    if (id == NodeLexicon::Properties::Status && std::holds_alternative<unsigned>(value)) {
        node.spec.status = std::get<unsigned>(value);
    }
    if (recording_) {
        writes_.push_back(Write{node.spec.path, id, value});
    }
    return true;
}

// Properties are left out of the copy.
NodeSpec Tree::snapshot(const Node& node)
{
    std::lock_guard<std::mutex> lock(mutex_);
    NodeSpec copy;
    copy.path = node.spec.path;
    copy.kind = node.spec.kind;
    copy.description = node.spec.description;
    copy.status = node.spec.status;
    return copy;
}

// Unlike forget(), the state is Loaded, so ensureLoaded never fills the tree from the environment.
void Tree::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked(State::Loaded);
}

void Tree::forget()
{
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked(State::Unloaded);
}

void Tree::clearLocked(State next)
{
    nodes_.clear();
    byPath_.clear();
    byKind_.clear();
    failure_.clear();
    state_ = next;
}

void Tree::add(NodeSpec spec)
{
    std::lock_guard<std::mutex> lock(mutex_);
    addLocked(std::move(spec));
}

void Tree::addAll(std::vector<NodeSpec> specs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (NodeSpec& spec : specs) {
        addLocked(std::move(spec));
    }
}

// The caller holds mutex_. The duplicate check comes before any insert, so a throw leaves all
// three indexes unchanged.
void Tree::addLocked(NodeSpec spec)
{
    if (byPath_.count(spec.path) != 0) {
        throw std::invalid_argument("two nodes have the path '" + spec.path + "'");
    }
    auto node = std::make_shared<Node>();
    node->spec = std::move(spec);
    byPath_.emplace(node->spec.path, node);
    byKind_[node->spec.kind].push_back(node);
    nodes_.push_back(std::move(node));
}

void Tree::throwOn(Call call, unsigned after, const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // seen starts at zero, and the fault fires once seen reaches after. For example, after 2 lets
    // two calls pass and throws on the third and every later call.
    throwFaults_.push_back(ThrowFault{call, after, 0, what});
    faultsArmed_ = true;
}

void Tree::refuse(Access access, unsigned property, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refusals_.push_back(Refusal{access, property, path});
    faultsArmed_ = true;
}

void Tree::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwFaults_.clear();
    refusals_.clear();
    faultsArmed_ = false;
}

void Tree::recordWrites(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = on;
    writes_.clear();
}

std::vector<Write> Tree::writes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

void Tree::check(Call call)
{
    // The atomic flag lets runs with no armed faults skip the lock.
    if (!faultsArmed_) {
        return;
    }
    std::string what;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The loop stops at the first fault that fires, so later faults for the same call are not
        // counted on that call.
        for (ThrowFault& fault : throwFaults_) {
            if (fault.call == call && fault.seen++ >= fault.after) {
                what = fault.what;
                break;
            }
        }
    }
    // The exception is thrown after the lock has been released.
    if (!what.empty()) {
        throw std::runtime_error(what);
    }
}

bool Tree::refused(Access access, unsigned property, const Node& node)
{
    if (!faultsArmed_) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(refusals_.begin(), refusals_.end(), [&](const Refusal& r) {
        // An empty path refuses the property on every node.
        return r.access == access && r.property == property && (r.path.empty() || r.path == node.spec.path);
    });
}

} // namespace envelope
} // namespace RQ
