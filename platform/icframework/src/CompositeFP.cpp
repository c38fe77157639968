/*
 * Groups the management interfaces' nodes of one kind under composite nodes, one per path. Each
 * composite is kept in a Record that also lists its MI nodes and the id of the MI that gave each.
 * Nodes come in through initComposite and updatedMis via addMI and doNewMINode, and leave through
 * delMI, delNode, unload and the destructor. compositeMutex guards the record list in each of
 * these. A test can install hooks that see construction and destruction and may answer initialize
 * and initComposite in place of the base.
 */
#include <ic/CompositeFP.h>

#include "CompositeFPHooks.h"

#include <ic/CompositeNode.h>
#include <ic/ManagementInterface.h>

#include <algorithm>
#include <atomic>

namespace IC {
namespace {

// Null means no hooks. Each use loads the pointer afresh, so installing or removing hooks takes
// effect on the next call.
std::atomic<detail::CompositeFPHooks*> installedHooks{nullptr};

} // namespace

void detail::setCompositeFPHooks(CompositeFPHooks* hooks)
{
    installedHooks.store(hooks);
}

// One composite node and the MI nodes under it, each with the id of the MI that reported it.
struct CompositeFP::Record {
    std::string path;
    CompositeNode* node;
    // Children of one record may come from several MIs; delMI matches them by the stored id.
    std::list<std::pair<unsigned, Node*>> children;
};

CompositeFP::CompositeFP() : nodeKind(0), compositeId(0), ic(nullptr), nextNodeId(1)
{
    if (detail::CompositeFPHooks* hooks = installedHooks.load()) {
        hooks->constructed(this);
    }
}

CompositeFP::~CompositeFP()
{
    destroyAll();
    if (detail::CompositeFPHooks* hooks = installedHooks.load()) {
        hooks->destroyed(this);
    }
}

Error CompositeFP::initialize(unsigned id_, const ICforFP& fp)
{
    Error answer;
    if (detail::CompositeFPHooks* hooks = installedHooks.load()) {
        // A hook that returns true replaces the base's work with its answer.
        if (hooks->initialize(*this, id_, fp, answer)) {
            return answer;
        }
    }
    return FunctionalPlugIn::initialize(id_, fp);
}

Error CompositeFP::initComposite(unsigned nodeKind_, unsigned id_, InstrumentationControl* ic_)
{
    Error answer;
    if (detail::CompositeFPHooks* hooks = installedHooks.load()) {
        if (hooks->initComposite(*this, nodeKind_, id_, ic_, answer)) {
            return answer;
        }
    }
    // The fields are kept before the MIs are listed, so they stay set even when listing fails.
    nodeKind = nodeKind_;
    compositeId = id_;
    ic = ic_;
    std::list<ManagementInterface*> mis;
    const Error listed = services.availableMis(mis);
    if (listed.getStatus() != 0) {
        return listed;
    }
    for (ManagementInterface* mi : mis) {
        addMI(mi);
    }
    return Error();
}

unsigned CompositeFP::getNodeKind() const
{
    return nodeKind;
}

InstrumentationControl* CompositeFP::getIC() const
{
    return ic;
}

Error CompositeFP::updatedMis(const std::list<ManagementInterface*>& added,
                              const std::list<ManagementInterface*>& removed)
{
    // Removals come first, so an MI that is both removed and added ends up with its current nodes.
    for (ManagementInterface* mi : removed) {
        delMI(mi->getId());
    }
    for (ManagementInterface* mi : added) {
        addMI(mi);
    }
    return Error();
}

void CompositeFP::unload()
{
    FunctionalPlugIn::unload();
    // The base first forgets its node list, then the composite nodes that list pointed to are
    // deleted.
    destroyAll();
}

Error CompositeFP::FPCallBack(const std::list<Alert>& alerts)
{
    for (const Alert& alert : alerts) {
        chgNode(alert);
    }
    return Error();
}

void CompositeFP::delNode(std::string path)
{
    RQ::MutexLock lock(compositeMutex);
    for (auto it = records.begin(); it != records.end(); ++it) {
        if ((*it)->path == path) {
            // Takes the composite out of the plug-in's node list before deleting it, so getMap
            // does not hand out a deleted node.
            removeFPNode((*it)->node);
            delete (*it)->node;
            delete *it;
            records.erase(it);
            return;
        }
    }
}

void CompositeFP::delMI(unsigned miId)
{
    RQ::MutexLock lock(compositeMutex);
    for (auto it = records.begin(); it != records.end();) {
        Record& record = **it;
        const auto before = record.children.size();
        record.children.remove_if([miId](const std::pair<unsigned, Node*>& child) { return child.first == miId; });
        if (record.children.size() == before) {
            ++it;
            continue;
        }
        if (record.children.empty()) {
            removeFPNode(record.node);
            delete record.node;
            delete *it;
            it = records.erase(it);
            continue;
        }
        // The composite drops children by path only: take them all out, put the others back.
        record.node->delNode(record.path);
        for (const auto& child : record.children) {
            record.node->addMINode(child.second);
        }
        // Example: a record has children from MIs 1 and 2 and delMI(1) runs. The MI 1 child is
        // dropped, the composite is emptied, the MI 2 child is put back, and MI 1 is struck from
        // its list.
        record.node->delMI(miId);
        ++it;
    }
}

void CompositeFP::addMI(ManagementInterface* mi)
{
    std::list<Node*> nodes;
    // The MI's map is fetched before the lock is taken. An MI whose getMap fails adds nothing.
    if (mi->getMap(nodes).getStatus() != 0) {
        return;
    }
    RQ::MutexLock lock(compositeMutex);
    doNewMINode(nodes, mi->getId());
}

// Alerts change nothing by default, and FPCallBack reports success regardless.
void CompositeFP::chgNode(const Alert&) {}

void CompositeFP::removeFPNode(Node* node)
{
    eraseNode(node);
}

void CompositeFP::doNewMINode(std::list<Node*>& nodes, unsigned miId)
{
    for (Node* node : nodes) {
        if (node == nullptr || node->getSensor() != nodeKind) {
            continue;
        }
        std::string const path = node->getPath();
        auto found = std::find_if(records.begin(), records.end(), [&path](const Record* r) { return r->path == path; });
        Record* record = found != records.end() ? *found : nullptr;
        if (record == nullptr) {
            // Each new composite takes the next id, starting at 1. Ids are not handed out again
            // after a composite is deleted.
            record = new Record{path, new CompositeNode({}, nextNodeId++, 0, {}, nodeKind, 0), {}};
            record->node->setPath(path);
            records.push_back(record);
            addFPNode(record->node);
        }
        // A child the composite refuses is not recorded, so delMI will not look for it.
        if (!record->node->addMINode(node)) {
            continue;
        }
        record->children.emplace_back(miId, node);
        const std::list<unsigned> miIds = record->node->getMIIds();
        // The MI id is added once per composite, however many of its nodes share the path.
        if (std::find(miIds.begin(), miIds.end(), miId) == miIds.end()) {
            record->node->addMI(miId);
        }
    }
}

void CompositeFP::destroyAll()
{
    RQ::MutexLock lock(compositeMutex);
    for (Record* record : records) {
        delete record->node;
        delete record;
    }
    records.clear();
}

} // namespace IC
