/*
 * Implements the changeable node: identifiers and the MI id list live here, while status,
 * description, path, parent and properties live in the Node base. Every write takes this node's
 * mutex first and then the base's nodeMutex. Reads of base fields defer to Node. Failures of
 * addMI, delMI and setStatus are logged at level 6000 before they are returned or thrown.
 */
#include <ic/ICException.h>
#include <ic/MutableNode.h>

#include <ktlogger/LogPair.h>

#include <algorithm>
#include <string>
#include <utility>

namespace IC {

namespace {

std::string const component("Corvane.IC.Node.MutableNode");

const char sourceFile[] = "MutableNode";
const int failureLevel = 6000;

void logFailure(const char* function, int line, const std::string& text)
{
    KTLog::logPair(function, sourceFile, line, component, failureLevel, text);
}

} // namespace

const bool MutableNode::_enforceReadOnly = false;

MutableNode::MutableNode(unsigned nodeIdValue, unsigned linkedIdValue, std::list<unsigned> miIdValues,
                         unsigned sensorValue, unsigned indexValue)
    : Node(sensorValue), nodeId(nodeIdValue), linkedId(linkedIdValue), index(indexValue), miIds(std::move(miIdValues))
{
    // status belongs to Node, so it is set in the body rather than in the initializer list.
    status = 0;
}

// The temporary lock lives until the delegated constructor finishes, so other's mutex is held for
// the whole copy.
MutableNode::MutableNode(const MutableNode& other) : MutableNode(other, RQ::MutexLock(other.mutex)) {}

MutableNode::MutableNode(const MutableNode& other, const RQ::MutexLock&)
    : Node(other),
      mutex(other.mutex),
      nodeId(other.nodeId),
      linkedId(other.linkedId),
      index(other.index),
      miIds(other.miIds)
{
}

MutableNode& MutableNode::operator=(const MutableNode& other)
{
    // Self-assignment returns at once, before any lock is taken.
    if (this == &other) {
        return *this;
    }
    // Copy first, then move in: the two nodes' mutexes are never held together.
    MutableNode copy(other);
    // Only this node's mutex is held while the copied fields are moved in.
    RQ::MutexLock lock(mutex);
    Node::operator=(copy);
    mutex = copy.mutex;
    nodeId = copy.nodeId;
    linkedId = copy.linkedId;
    index = copy.index;
    miIds = std::move(copy.miIds);
    return *this;
}

MutableNode::~MutableNode() = default;

unsigned MutableNode::getStatus() const
{
    return Node::getStatus();
}

std::string MutableNode::getDescription() const
{
    return Node::getDescription();
}

Error MutableNode::getProperty(unsigned id, PropertyValue& value) const
{
    return Node::getProperty(id, value);
}

PropertyMap MutableNode::getProperties() const
{
    // The map is copied while the lock is held, so the caller gets a consistent snapshot.
    RQ::MutexLock lock(mutex);
    return properties;
}

Error MutableNode::setProperty(const unsigned& id, const PropertyValue& value)
{
    RQ::MutexLock lock(mutex);
    RQ::MutexLock baseLock(nodeMutex);
    // operator[] adds a missing id or overwrites an existing one.
    properties[id] = value;
    return Error();
}

unsigned MutableNode::getNodeId() const
{
    // Read without a lock; among the shown members, only construction and assignment write nodeId,
    // linkedId and index.
    return nodeId;
}

unsigned MutableNode::getLinkedId() const
{
    return linkedId;
}

unsigned MutableNode::getIndex() const
{
    return index;
}

std::list<unsigned> MutableNode::getMIIds() const
{
    RQ::MutexLock lock(mutex);
    return miIds;
}

Error MutableNode::addMI(unsigned mi)
{
    const int alreadyPresentLine = 144;
    RQ::MutexLock lock(mutex);
    // The check and the append happen under one lock, so two threads cannot both add the same id.
    if (std::find(miIds.begin(), miIds.end(), mi) != miIds.end()) {
        logFailure("IC::MutableNode::addMI", alreadyPresentLine,
                   "addMI: Node " + std::to_string(getSensor()) + " Cannot add MI to MIIds , MIId " +
                       std::to_string(mi) + " NodeId " + std::to_string(mi) + " already exists");
        return Error(MIAlreadyPresent);
    }
    miIds.push_back(mi);
    return Error();
}

Error MutableNode::delMI(unsigned mi)
{
    const int notFoundLine = 179;
    RQ::MutexLock lock(mutex);
    const auto found = std::find(miIds.begin(), miIds.end(), mi);
    if (found == miIds.end()) {
        logFailure("IC::MutableNode::delMI", notFoundLine,
                   "delMI: Node " + std::to_string(getSensor()) + " Cannot delete MI from MIIds, NodeId " +
                       std::to_string(mi) + " not found");
        return Error(MINotFound);
    }
    // Only the first match is removed: a list built as {3, 5, 3} becomes {5, 3} after delMI(3).
    miIds.erase(found);
    return Error();
}

Error MutableNode::setStatus(const unsigned& newStatus)
{
    const int invalidStatusLine = 207;
    RQ::MutexLock lock(mutex);
    // Bounds: 86 is stored and 87 is refused.
    if (newStatus <= LargestStatus) {
        RQ::MutexLock baseLock(nodeMutex);
        status = newStatus;
        return Error();
    }
    std::string const text = std::to_string(newStatus) + " is not a valid status. The largest possible status is " +
                             std::to_string(static_cast<unsigned>(LargestStatus));
    logFailure("IC::MutableNode::setStatus", invalidStatusLine, "setStatus: " + text);
    // The lock is released as the exception unwinds; the status was not touched.
    throw NodeInvalidStatus(text);
}

Error MutableNode::setDescription(const std::string& text)
{
    RQ::MutexLock lock(mutex);
    // Same order as every other writer here, own mutex then base mutex, which keeps two writers
    // from deadlocking on each other.
    RQ::MutexLock baseLock(nodeMutex);
    description = text;
    return Error();
}

Error MutableNode::setPath(const std::string& text)
{
    RQ::MutexLock lock(mutex);
    RQ::MutexLock baseLock(nodeMutex);
    path = text;
    return Error();
}

Error MutableNode::setParent(const std::string& text)
{
    RQ::MutexLock lock(mutex);
    RQ::MutexLock baseLock(nodeMutex);
    parent = text;
    return Error();
}

} // namespace IC
