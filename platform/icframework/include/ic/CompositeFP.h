// Composite plug-in base: from initComposite on, it keeps the plug-in's nodes of one kind as
// composite nodes, one per path, over the nodes of that kind that the management interfaces
// report. It owns the composite nodes, never the MI nodes.
#ifndef IC_COMPOSITEFP_H
#define IC_COMPOSITEFP_H

#include <ic/FunctionalPlugIn.h>
#include <ic/InstrumentationControl.h>

#include <list>
#include <string>
#include <utility>

#if defined(COMPFPBASE_BUILD)
#define COMPFPBASE_API QV_DLL_EXPORT
#else
#define COMPFPBASE_API QV_DLL_IMPORT
#endif

namespace IC {

class CompositeNode;

class COMPFPBASE_API CompositeFP : public FunctionalPlugIn {
public:
    CompositeFP();
    CompositeFP(const CompositeFP& other) = delete;
    CompositeFP& operator=(const CompositeFP& other) = delete;

    Error initialize(unsigned id, const ICforFP& fp) override;
    // Drops the nodes of the removed MIs, then takes in the nodes of the added ones.
    Error updatedMis(const std::list<ManagementInterface*>& added,
                     const std::list<ManagementInterface*>& removed) override;
    // Destroys the composite nodes.
    void unload() override;
    ~CompositeFP() override;
    Error FPCallBack(const std::list<Alert>& alerts) override;

    // Keeps the node kind, the identifier and the framework, then takes in the nodes of that
    // kind from every MI the services object lists.
    virtual Error initComposite(unsigned nodeKind, unsigned id, InstrumentationControl* ic);

    unsigned getNodeKind() const;
    InstrumentationControl* getIC() const;

protected:
    using FunctionalPlugIn::delMI;

    // Destroys the composite node of that path.
    virtual void delNode(std::string path);
    // Takes the MI's children out of the composite nodes; a composite left without children
    // is destroyed.
    virtual void delMI(unsigned miId);
    // Takes in the MI's nodes of the plug-in's kind.
    virtual void addMI(ManagementInterface* mi);
    virtual void chgNode(const Alert& alert);
    virtual void removeFPNode(Node* node);

private:
    struct Record;

    virtual void doNewMINode(std::list<Node*>& nodes, unsigned miId);
    void destroyAll();

    unsigned nodeKind;
    unsigned compositeId;
    InstrumentationControl* ic;
    unsigned nextNodeId;
    std::list<Record*> records;
    mutable RQ::Mutex compositeMutex;
};

} // namespace IC

#endif
