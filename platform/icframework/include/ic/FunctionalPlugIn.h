// Base of every functional plug-in (FP): the framework's loader drives a plug-in through these
// operations. The stand-in keeps the identifier and services object given at initialisation
// and the list of the plug-in's nodes that getMap hands out.
#ifndef IC_FUNCTIONALPLUGIN_H
#define IC_FUNCTIONALPLUGIN_H

#include <ic/Alert.h>
#include <ic/Error.h>
#include <ic/ICforFP.h>
#include <ic/Node.h>

#include <qv/export.h>
#include <rqcommon/Mutex.h>

#include <list>
#include <string>

#if defined(ICFPLIB_BUILD)
#define ICFPLIB_API QV_DLL_EXPORT
#else
#define ICFPLIB_API QV_DLL_IMPORT
#endif

namespace IC {

class ManagementInterface;

class ICFPLIB_API FunctionalPlugIn {
public:
    FunctionalPlugIn();
    FunctionalPlugIn(const FunctionalPlugIn& other) = default;
    FunctionalPlugIn& operator=(const FunctionalPlugIn& other) = default;

    // A copy of the plug-in's nodes.
    virtual Error getMap(std::list<Node*>& map);
    // Keeps the identifier and a copy of the services object; success.
    virtual Error initialize(unsigned id, const ICforFP& fp);
    virtual Error updatedMis(const std::list<ManagementInterface*>& added,
                             const std::list<ManagementInterface*>& removed);
    // Forgets the plug-in's nodes.
    virtual void unload();
    virtual ~FunctionalPlugIn();
    // "FunctionalPlugIn <id>".
    virtual operator std::string() const;
    virtual Error FPCallBack(const std::list<Alert>& alerts);

    unsigned getId() const { return id; }
    const ICforFP& getServices() const { return services; }

protected:
    // Forgets the plug-in's nodes whose path is path.
    virtual void delFPNode(std::string path);
    virtual void delMI(ManagementInterface* mi);
    // Forgets the node and nulls the pointer.
    virtual void eraseNode(Node*& node);

    // Adds a node to those getMap hands out.
    void addFPNode(Node* node);

    unsigned id;
    ICforFP services;
    std::list<Node*> fpNodes;
    mutable RQ::Mutex mutex;
};

} // namespace IC

#endif
