/*
 * Implements the cursor over the process-wide Tree singleton. Only selectNode calls ensureLoaded;
 * it then fills selection_ with shared pointers to the chosen nodes and sets position_ back to 0.
 * The reading members take the node at position_ through current(), which throws std::logic_error
 * past the end, and read its values through tree.snapshot. Members other than operator bool pass
 * their Call to tree.check, and property access also asks tree.refused before reaching tree.get or
 * tree.set.
 */
#include <instrenvelope/Instrumentation.h>

#include "Tree.h"

#include <cstdio>

namespace RQ {

using envelope::Access;
using envelope::Call;
using envelope::PropertyValue;
using envelope::Tree;

namespace {

// A refused read returns false with value untouched. The variant is seeded with a default T so the
// read asks for that alternative, and value is assigned only on success.
template <typename T>
bool readProperty(Tree& tree, const envelope::Node& node, NodeLexicon::Properties id, T& value)
{
    tree.check(Call::GetProperty);
    if (tree.refused(Access::Get, id, node)) {
        return false;
    }
    PropertyValue read{T()};
    if (!tree.get(node, id, read)) {
        return false;
    }
    value = std::move(std::get<T>(read));
    return true;
}

// A refused write returns false; otherwise tree.set decides whether the node takes the value.
template <typename T>
bool writeProperty(Tree& tree, envelope::Node& node, NodeLexicon::Properties id, T const& value)
{
    tree.check(Call::SetProperty);
    if (tree.refused(Access::Set, id, node)) {
        return false;
    }
    return tree.set(node, id, PropertyValue{value});
}

} // namespace

TreeSourceError::TreeSourceError(const std::string& message) : std::runtime_error(message) {}

TreeSourceError::~TreeSourceError() = default;

// An empty selection at position 0 makes operator bool false, so a fresh cursor stands on no node.
Instrumentation::Instrumentation() : position_(0) {}

// A copy shares the same node pointers but has its own position, so moving one cursor leaves the
// other where it was.
Instrumentation::Instrumentation(const Instrumentation& other) = default;

Instrumentation& Instrumentation::operator=(const Instrumentation& other) = default;

Instrumentation::~Instrumentation() = default;

void Instrumentation::selectNode(NodeLexicon::NodeType kind)
{
    Tree& tree = Tree::instance();
    // Only the two selectNode overloads load the tree; without a prior select the selection is
    // empty and the readers throw.
    tree.ensureLoaded();
    tree.check(Call::SelectNode);
    selection_ = tree.select(kind);
    position_ = 0;
}

void Instrumentation::selectNode(const std::string& path)
{
    Tree& tree = Tree::instance();
    tree.ensureLoaded();
    tree.check(Call::SelectNode);
    selection_.clear();
    position_ = 0;
    if (std::shared_ptr<envelope::Node> node = tree.find(path)) {
        selection_.push_back(std::move(node));
    }
}

Instrumentation::operator bool() const
{
    return position_ < selection_.size();
}

Instrumentation& Instrumentation::operator++()
{
    Tree::instance().check(Call::Next);
    // Once the cursor is past the end it stays at selection_.size(), so further increments keep
    // operator bool false.
    if (position_ < selection_.size()) {
        ++position_;
    }
    return *this;
}

envelope::Node& Instrumentation::current() const
{
    if (position_ >= selection_.size()) {
        throw std::logic_error("the instrumentation cursor stands on no node");
    }
    return *selection_[position_];
}

std::string Instrumentation::getNodeDescription() const
{
    Tree& tree = Tree::instance();
    tree.check(Call::GetNodeDescription);
    return tree.snapshot(current()).description;
}

std::string Instrumentation::getPathToNode() const
{
    Tree& tree = Tree::instance();
    tree.check(Call::GetPathToNode);
    return tree.snapshot(current()).path;
}

std::string Instrumentation::getPathToParentNode() const
{
    Tree& tree = Tree::instance();
    tree.check(Call::GetPathToParentNode);
    std::string const path = tree.snapshot(current()).path;
    std::string::size_type const cut = path.find_last_of('/');
    // "/a/b" gives "/a"; "/a" and "/" give "/" (the last slash is at 0); "a", which has no slash,
    // gives "".
    return cut == std::string::npos || cut == 0 ? std::string(cut == 0 ? "/" : "") : path.substr(0, cut);
}

unsigned Instrumentation::getNodeStatus() const
{
    Tree& tree = Tree::instance();
    tree.check(Call::GetNodeStatus);
    return tree.snapshot(current()).status;
}

std::string Instrumentation::convertPathToString(const std::string& path) const
{
    Tree::instance().check(Call::ConvertPathToString);
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Byte 0x0A becomes the four characters \x0A; escaped holds those four plus the
        // terminating NUL.
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool Instrumentation::getProperty(NodeLexicon::Properties id, unsigned& value) const
{
    // The arguments are evaluated before readProperty runs, so with no current node
    // std::logic_error comes before tree.check.
    return readProperty(Tree::instance(), current(), id, value);
}

bool Instrumentation::getProperty(NodeLexicon::Properties id, std::string& value) const
{
    return readProperty(Tree::instance(), current(), id, value);
}

bool Instrumentation::getProperty(NodeLexicon::Properties id, std::vector<unsigned>& value) const
{
    return readProperty(Tree::instance(), current(), id, value);
}

bool Instrumentation::getProperty(NodeLexicon::Properties id, std::vector<std::string>& value) const
{
    return readProperty(Tree::instance(), current(), id, value);
}

bool Instrumentation::setProperty(NodeLexicon::Properties id, const unsigned& value)
{
    return writeProperty(Tree::instance(), current(), id, value);
}

bool Instrumentation::setProperty(NodeLexicon::Properties id, const std::string& value)
{
    return writeProperty(Tree::instance(), current(), id, value);
}

} // namespace RQ
