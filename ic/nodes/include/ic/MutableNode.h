// A node that can be changed: identifiers given by the framework, the ids of the management
// interfaces (MI) that contribute to it, and checked, logged changes.
//
// Locking: the node's own mutex guards every change and every copy; a change of a field of the
// base node also holds the base node's mutex (always taken second), so the reads that go through
// the base node (getStatus, getDescription, getProperty) are safe against concurrent changes.
#ifndef IC_MUTABLENODE_H
#define IC_MUTABLENODE_H

#include <ic/Error.h>
#include <ic/MNodeApi.h>
#include <ic/Node.h>
#include <ic/PropertyValue.h>

#include <rqcommon/Mutex.h>

#include <cstdint>
#include <list>
#include <string>

namespace IC {

class MNODELIB_API MutableNode : public Node {
public:
    // The largest valid status; setStatus refuses anything above it.
    enum : unsigned { LargestStatus = 86 };
    // Results of addMI for an id already present and of delMI for an id not present.
    enum : std::uint8_t { MIAlreadyPresent = 6, MINotFound = 5 };

    static const bool _enforceReadOnly;

    // Status 0, the base node built from sensor.
    MutableNode(unsigned nodeId, unsigned linkedId, std::list<unsigned> miIds, unsigned sensor, unsigned index);
    MutableNode(const MutableNode& other);
    MutableNode& operator=(const MutableNode& other);
    ~MutableNode() override;

    unsigned getStatus() const override;
    std::string getDescription() const override;
    Error getProperty(unsigned id, PropertyValue& value) const override;
    PropertyMap getProperties() const override;
    // Sets or adds the property; success. Any identifier is accepted.
    Error setProperty(const unsigned& id, const PropertyValue& value) override;

    virtual unsigned getNodeId() const;
    virtual unsigned getLinkedId() const;
    virtual unsigned getIndex() const;
    virtual std::list<unsigned> getMIIds() const;
    // Appends mi; MIAlreadyPresent (logged, list unchanged) when it is there already.
    virtual Error addMI(unsigned mi);
    // Removes the first mi; MINotFound (logged) when there is none.
    virtual Error delMI(unsigned mi);
    // Stores a status up to LargestStatus; above it, logs and throws IC::NodeInvalidStatus
    // (not caught by a handler for IC::ICException) and leaves the status unchanged.
    virtual Error setStatus(const unsigned& status);
    virtual Error setDescription(const std::string& text);
    virtual Error setPath(const std::string& text);
    virtual Error setParent(const std::string& text);

protected:
    mutable RQ::Mutex mutex;
    unsigned nodeId;
    unsigned linkedId;
    unsigned index;
    std::list<unsigned> miIds;

private:
    // The copy, made while the source's mutex is held.
    MutableNode(const MutableNode& other, const RQ::MutexLock& sourceLock);
};

} // namespace IC

#endif
