/*
 * Builds a composite node's view from its children: reads ask the children first and fall back to
 * the MutableNode base, and writes go to every child that holds the property. Children are raw
 * pointers copied on copy and assignment, so copies share the same child objects. No method here
 * locks anything itself, and only addMINode logs.
 */
#include <ic/CompositeNode.h>

#include <ktlogger/LogPair.h>

#include <algorithm>
#include <sstream>
#include <utility>

namespace IC {

namespace {

std::string const component("Corvane.IC.Node.MutableNode.CompositeNode");

const char sourceFile[] = "CompositeNode";
const int traceLevel = 3000;

// A description that stands for no real object.
bool isPlaceholderDescription(const std::string& text)
{
    // Compares the first five characters only: "Dummy fan" is a placeholder, "Dummies" is not, and
    // an empty or shorter text never matches.
    return text.compare(0, 5, "Dummy") == 0;
}

} // namespace

CompositeNode::CompositeNode(std::list<Node*> childNodes, unsigned nodeIdValue, unsigned linkedIdValue,
                             std::list<unsigned> miIdValues, unsigned sensorValue, unsigned indexValue)
    : MutableNode(nodeIdValue, linkedIdValue, std::move(miIdValues), sensorValue, indexValue),
      children(std::move(childNodes))
{
}

CompositeNode::CompositeNode(const CompositeNode& other) = default;

CompositeNode& CompositeNode::operator=(const CompositeNode& other)
{
    MutableNode::operator=(other);
    // Base part first, under the base's own locking; the child list is then copied without a lock.
    children = other.children;
    return *this;
}

CompositeNode::~CompositeNode() = default;

unsigned CompositeNode::getStatus() const
{
    // Statuses are unsigned, so starting from 0 makes an empty list give 0.
    unsigned largest = 0;
    for (const Node* child : children) {
        largest = std::max(largest, child->getStatus());
    }
    return largest;
}

std::string CompositeNode::getDescription() const
{
    std::string result;
    // The loop stops at the first accepted text; if every child's text is empty or a placeholder,
    // the result stays empty.
    for (auto child = children.begin(); result.empty() && child != children.end(); ++child) {
        std::string const text = (*child)->getDescription();
        if (!text.empty() && !isPlaceholderDescription(text)) {
            result = text;
        }
    }
    return result;
}

Error CompositeNode::getProperty(unsigned id, PropertyValue& value) const
{
    for (const Node* child : children) {
        // Every child is asked with the same value, so the value returned is whatever the first
        // succeeding child wrote into it.
        const Error answer = child->getProperty(id, value);
        if (answer.getStatus() == 0) {
            return answer;
        }
    }
    return MutableNode::getProperty(id, value);
}

PropertyMap CompositeNode::getProperties() const
{
    PropertyMap result = MutableNode::getProperties();
    for (const Node* child : children) {
        const PropertyMap offered = child->getProperties();
        for (const auto& entry : offered) {
            // Re-reads each offered id through getProperty, so only ids the child actually answers
            // are merged, with the value getProperty gives.
            PropertyValue probe(PropertyValue::KindType(0), true);
            if (child->getProperty(entry.first, probe).getStatus() == 0) {
                result.insert(std::make_pair(entry.first, probe));
            }
        }
    }
    return result;
}

Error CompositeNode::setProperty(const unsigned& id, const PropertyValue& value)
{
    Error result;
    bool accepted = false;
    for (Node* child : children) {
        PropertyValue probe(PropertyValue::KindType(0), true);
        // A child that lacks the property is skipped, but its failure stays in result unless a
        // later step replaces it. Example: the first child accepts and the second lacks the id, so
        // the caller gets the second child's failure and the base is left unchanged.
        result = child->getProperty(id, probe);
        if (result.getStatus() == 0) {
            result = child->setProperty(id, value);
            if (result.getStatus() == 0) {
                accepted = true;
            }
        }
    }
    if (!accepted) {
        result = MutableNode::setProperty(id, value);
    }
    return result;
}

Error CompositeNode::delMI(unsigned mi)
{
    // Only the node's own MI list changes; children are untouched.
    return MutableNode::delMI(mi);
}

bool CompositeNode::addMINode(Node* node)
{
    // Values passed as the log records' line fields.
    const int entryLine = 95;
    const int exitLine = 115;
    std::ostringstream address;
    address << static_cast<const void*>(node);
    KTLog::logPair("IC::CompositeNode::addMINode", sourceFile, entryLine, component, traceLevel,
                   "addNode: mapping properties for node " + address.str());
    // Duplicates are found by pointer identity, not by path.
    const bool added = std::find(children.begin(), children.end(), node) == children.end();
    if (added) {
        children.push_back(node);
    }
    KTLog::logPair("IC::CompositeNode::addMINode", sourceFile, exitLine, component, traceLevel,
                   "addNode: exit, " + address.str() + " added=" + (added ? "TRUE" : "FALSE"));
    return added;
}

bool CompositeNode::delNode(std::string nodePath)
{
    const auto before = children.size();
    // Calls getPath on each child and removes every match, so two children with the same path both
    // go.
    children.remove_if([&nodePath](const Node* child) { return child->getPath() == nodePath; });
    return children.size() != before;
}

} // namespace IC
