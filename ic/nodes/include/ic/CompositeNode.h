// A mutable node over the nodes that several management interfaces report for one object (its
// children): status, description and properties are merged from the children, falling back to
// the node's own base.
//
// The children are referred to, never owned or deleted. The children list itself is not guarded:
// it must not be changed (addMINode, delNode, assignment) while another thread uses the node.
#ifndef IC_COMPOSITENODE_H
#define IC_COMPOSITENODE_H

#include <ic/CNodeApi.h>
#include <ic/Error.h>
#include <ic/MutableNode.h>
#include <ic/Node.h>
#include <ic/PropertyValue.h>

#include <list>
#include <string>

namespace IC {

class CNODELIB_API CompositeNode : public MutableNode {
public:
    CompositeNode(std::list<Node*> children, unsigned nodeId, unsigned linkedId, std::list<unsigned> miIds,
                  unsigned sensor, unsigned index);
    CompositeNode(const CompositeNode& other);
    CompositeNode& operator=(const CompositeNode& other);
    ~CompositeNode() override;

    // The largest status among the children; 0 without children.
    unsigned getStatus() const override;
    // The first child's description that is not empty and does not begin with "Dummy".
    std::string getDescription() const override;
    // The first child's answer with status 0, else the node's own.
    Error getProperty(unsigned id, PropertyValue& value) const override;
    // The node's own properties, then those of each child that the child's getProperty answers.
    PropertyMap getProperties() const override;
    // Every child that has the property receives the value; the node keeps it itself only when
    // no child accepted it. The result is that of the last operation performed.
    Error setProperty(const unsigned& id, const PropertyValue& value) override;

    Error delMI(unsigned mi) override;

    // Appends node unless it is in the list already; true when it was added.
    virtual bool addMINode(Node* node);
    // Removes every child whose path equals nodePath; true when at least one was removed.
    virtual bool delNode(std::string nodePath);

protected:
    std::list<Node*> children;
};

} // namespace IC

#endif
