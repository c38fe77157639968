/*
 * Implements the base node. Each accessor locks nodeMutex for the whole read or write and returns
 * a copy, so callers hold no reference into the guarded fields. Copy construction locks only the
 * source. Assignment first copies into a temporary and then locks only the target.
 */
#include <ic/Node.h>

#include <sstream>

namespace IC {

const bool Node::_enforceReadOnly = true;

Node::Node(unsigned sensorValue) : status(0), sensor(sensorValue) {}

// nodeMutex is built from the source's mutex before the lock is taken; the fields are then read
// under the source's lock.
Node::Node(const Node& other) : nodeMutex(other.nodeMutex)
{
    RQ::MutexLock lock(other.nodeMutex);
    status = other.status;
    sensor = other.sensor;
    description = other.description;
    properties = other.properties;
    path = other.path;
    parent = other.parent;
}

Node& Node::operator=(const Node& other)
{
    if (this == &other) {
        return *this;
    }
    // Copy first, then move in: the two nodes' mutexes are never held together.
    Node copy(other);
    RQ::MutexLock lock(nodeMutex);
    nodeMutex = copy.nodeMutex;
    status = copy.status;
    sensor = copy.sensor;
    description = std::move(copy.description);
    properties.clear();
    properties.insert(copy.properties.begin(), copy.properties.end());
    path = std::move(copy.path);
    parent = std::move(copy.parent);
    return *this;
}

Node::~Node() = default;

unsigned Node::getStatus() const
{
    RQ::MutexLock lock(nodeMutex);
    return status;
}

std::string Node::getDescription() const
{
    RQ::MutexLock lock(nodeMutex);
    return description;
}

Error Node::getProperty(unsigned id, PropertyValue& value) const
{
    RQ::MutexLock lock(nodeMutex);
    const auto found = properties.find(id);
    if (found == properties.end()) {
        // A missing id leaves value untouched; the returned Error carries a Number of kind Empty.
        return Error(PropertyNotFound, Number(), "property not found");
    }
    value = found->second;
    return Error();
}

PropertyMap Node::getProperties() const
{
    RQ::MutexLock lock(nodeMutex);
    return properties;
}

Error Node::setProperty(const unsigned& id, const PropertyValue& value)
{
    RQ::MutexLock lock(nodeMutex);
    // operator[] inserts a default value for a new id before the assignment, so one call both adds
    // and replaces.
    properties[id] = value;
    return Error();
}

Node::operator std::string() const
{
    RQ::MutexLock lock(nodeMutex);
    std::ostringstream text;
    text << "Node " << sensor << ' ' << path;
    return text.str();
}

unsigned Node::getSensor() const
{
    RQ::MutexLock lock(nodeMutex);
    return sensor;
}

std::string Node::getPath() const
{
    RQ::MutexLock lock(nodeMutex);
    return path;
}

} // namespace IC
