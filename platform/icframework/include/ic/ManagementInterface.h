// Base of the framework's management interfaces (MI): each reports its own nodes of the
// instrumentation tree. The stand-in keeps the reported nodes in a list; it does not own them.
#ifndef IC_MANAGEMENTINTERFACE_H
#define IC_MANAGEMENTINTERFACE_H

#include <ic/AlertCallBack.h>
#include <ic/Error.h>
#include <ic/Node.h>
#include <ic/Number.h>

#include <qv/export.h>
#include <rqcommon/Mutex.h>

#include <list>
#include <string>

#if defined(ICMILIB_BUILD)
#define ICMILIB_API QV_DLL_EXPORT
#else
#define ICMILIB_API QV_DLL_IMPORT
#endif

namespace IC {

class ICMILIB_API ManagementInterface {
public:
    // Told of each node the MI adds, with the context given to setLoadCallBack.
    typedef Error (*LoadFunction)(Node* const& node, const void* context);
    // Finds a node of the tree by path.
    typedef Error (*GetNodeFunction)(const std::string& path, Node** node);

    // The status getNode and deleteNode answer for a node the MI does not report.
    static constexpr std::uint8_t NodeNotFound = 5;

    ManagementInterface();
    ManagementInterface(const ManagementInterface& other) = default;
    ManagementInterface& operator=(const ManagementInterface& other) = default;

    // A copy of the nodes the MI reports, in the order they were added.
    virtual Error getMap(std::list<Node*>& nodes);
    // Keeps the MI's id; the two numbers are the interface and module versions.
    virtual Error initialize(unsigned id, const Number& interfaceVersion, const Number& moduleVersion);
    virtual Error registerForAlerts(AlertCallBack callBack, const void* context);
    // Stores the three arguments, nothing else.
    virtual void setLoadCallBack(LoadFunction load, const void* context, GetNodeFunction getNode);
    virtual Error deRegisterForAlerts();
    // Forgets the reported nodes.
    virtual void unload();
    virtual ~ManagementInterface();
    // "ManagementInterface <id>".
    virtual operator std::string() const;

    unsigned getId() const { return id; }

protected:
    // Adds the node to the reported ones and tells the load function, when one is set.
    virtual Error addNewNode(Node*& node);
    virtual Error deleteNode(Node* node);
    virtual Error getNode(const std::string& path, Node*& node);

    unsigned id;
    AlertCallBack alertCallBack;
    const void* alertContext;
    LoadFunction loadFunction;
    const void* loadContext;
    GetNodeFunction getNodeFunction;
    std::list<Node*> nodes;
    mutable RQ::Mutex mutex;
};

} // namespace IC

#endif
