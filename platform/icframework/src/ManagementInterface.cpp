#include <ic/ManagementInterface.h>

#include <algorithm>

namespace IC {

ManagementInterface::ManagementInterface()
    : id(0), alertCallBack(nullptr), alertContext(nullptr), loadFunction(nullptr), loadContext(nullptr),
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

Error ManagementInterface::initialize(unsigned id_, Number const&, Number const&)
{
    id = id_;
    return Error();
}

Error ManagementInterface::registerForAlerts(AlertCallBack callBack, void const* context)
{
    alertCallBack = callBack;
    alertContext = context;
    return Error();
}

void ManagementInterface::setLoadCallBack(LoadFunction load, void const* context, GetNodeFunction getNode)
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

Error ManagementInterface::deleteNode(Node* node)
{
    RQ::MutexLock lock(mutex);
    auto const found = std::find(nodes.begin(), nodes.end(), node);
    if (found == nodes.end()) {
        return Error(NodeNotFound);
    }
    nodes.erase(found);
    return Error();
}

Error ManagementInterface::getNode(std::string const& path, Node*& node)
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
