/*
 * Base management interface: it holds the nodes it reports in a list guarded by a mutex, and keeps
 * the alert and load callbacks set by registerForAlerts and setLoadCallBack. addNewNode appends a
 * node and then passes it to the load callback. getNode searches the list by path, and deleteNode
 * searches it by pointer.
 */
#include <ic/ManagementInterface.h>

#include <algorithm>

namespace IC {

ManagementInterface::ManagementInterface()
    : id(0),
      alertCallBack(nullptr),
      alertContext(nullptr),
      loadFunction(nullptr),
      loadContext(nullptr),
      getNodeFunction(nullptr)
{
}

ManagementInterface::~ManagementInterface() = default;

Error ManagementInterface::getMap(std::list<Node*>& map)
{
    RQ::MutexLock lock(mutex);
    map = nodes;
    return Error();
}

Error ManagementInterface::initialize(unsigned id_, const Number&, const Number&)
{
    id = id_;
    return Error();
}

Error ManagementInterface::registerForAlerts(AlertCallBack callBack, const void* context)
{
    alertCallBack = callBack;
    alertContext = context;
    return Error();
}

void ManagementInterface::setLoadCallBack(LoadFunction load, const void* context, GetNodeFunction getNode)
{
    loadFunction = load;
    loadContext = context;
    getNodeFunction = getNode;
}

Error ManagementInterface::deRegisterForAlerts()
{
    alertCallBack = nullptr;
    alertContext = nullptr;
    return Error();
}

void ManagementInterface::unload()
{
    RQ::MutexLock lock(mutex);
    nodes.clear();
}

ManagementInterface::operator std::string() const
{
    return "ManagementInterface " + std::to_string(id);
}

// The lock is released before the load callback runs, so the callback runs without the mutex held;
// the node stays in the list even when the callback returns an error.
Error ManagementInterface::addNewNode(Node*& node)
{
    {
        RQ::MutexLock lock(mutex);
        nodes.push_back(node);
    }
    if (loadFunction != nullptr) {
        return loadFunction(node, loadContext);
    }
    return Error();
}

// Removes only the first matching pointer and answers NodeNotFound when the node is absent.
Error ManagementInterface::deleteNode(Node* node)
{
    RQ::MutexLock lock(mutex);
    const auto found = std::find(nodes.begin(), nodes.end(), node);
    if (found == nodes.end()) {
        return Error(NodeNotFound);
    }
    nodes.erase(found);
    return Error();
}

// The first node whose path matches wins; node is left unchanged when the answer is NodeNotFound.
Error ManagementInterface::getNode(const std::string& path, Node*& node)
{
    RQ::MutexLock lock(mutex);
    for (Node* candidate : nodes) {
        if (candidate->getPath() == path) {
            node = candidate;
            return Error();
        }
    }
    return Error(NodeNotFound);
}

} // namespace IC
