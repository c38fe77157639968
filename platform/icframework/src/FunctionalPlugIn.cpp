/*
 * Base behaviour for a functional plug-in: it keeps the identifier and framework services given to
 * initialize, and a list of node pointers guarded by one mutex. addFPNode, delFPNode and eraseNode
 * change the list, getMap hands back a copy, and unload empties it. The alert and MI hooks accept
 * everything and do nothing.
 */
#include <ic/FunctionalPlugIn.h>

namespace IC {

FunctionalPlugIn::FunctionalPlugIn() : id(0) {}

FunctionalPlugIn::~FunctionalPlugIn() = default;

Error FunctionalPlugIn::getMap(std::list<Node*>& map)
{
    RQ::MutexLock lock(mutex);
    map = fpNodes;
    return Error();
}

Error FunctionalPlugIn::initialize(unsigned id_, const ICforFP& fp)
{
    id = id_;
    services = fp;
    return Error();
}

Error FunctionalPlugIn::updatedMis(const std::list<ManagementInterface*>&, const std::list<ManagementInterface*>&)
{
    return Error();
}

void FunctionalPlugIn::unload()
{
    RQ::MutexLock lock(mutex);
    fpNodes.clear();
}

FunctionalPlugIn::operator std::string() const
{
    return "FunctionalPlugIn " + std::to_string(id);
}

Error FunctionalPlugIn::FPCallBack(const std::list<Alert>&)
{
    return Error();
}

void FunctionalPlugIn::delFPNode(std::string path)
{
    RQ::MutexLock lock(mutex);
    // Every node whose path equals the given one is removed, so duplicates of one path all go
    // together.
    fpNodes.remove_if([&path](Node* node) { return node->getPath() == path; });
}

void FunctionalPlugIn::delMI(ManagementInterface*) {}

// Removes every list entry equal to the pointer and then clears the caller's pointer; the node
// itself is not deleted here.
void FunctionalPlugIn::eraseNode(Node*& node)
{
    RQ::MutexLock lock(mutex);
    fpNodes.remove(node);
    node = nullptr;
}

void FunctionalPlugIn::addFPNode(Node* node)
{
    RQ::MutexLock lock(mutex);
    fpNodes.push_back(node);
}

} // namespace IC
