// The base instrumentation node: status, sensor value, description, properties, path and parent.
//
// Every operation of the base node holds the node's own mutex (nodeMutex) while it reads or
// writes the fields. Derived nodes that change the fields directly hold nodeMutex while they do,
// taking any mutex of their own first.
#ifndef IC_NODE_H
#define IC_NODE_H

#include <ic/Error.h>
#include <ic/IcBaseApi.h>
#include <ic/PropertyValue.h>

#include <rqcommon/Mutex.h>

#include <cstdint>
#include <string>

namespace IC {

class ICBASELIB_API Node {
public:
    // Selects alerts by kind of sensor; the values are the framework's.
    enum SensorType : std::uint32_t { AnySensor = 0 };

    // The status getProperty answers for an identifier the node does not have.
    enum : std::uint8_t { PropertyNotFound = 2 };

    static const bool _enforceReadOnly;

    // A node with the given sensor value, status 0 and empty description, properties, path and
    // parent.
    explicit Node(unsigned sensor);
    Node(const Node& other);
    Node& operator=(const Node& other);
    virtual ~Node();

    virtual unsigned getStatus() const;
    virtual std::string getDescription() const;
    // Success with value set to the property, or status PropertyNotFound with value unchanged.
    virtual Error getProperty(unsigned id, PropertyValue& value) const;
    virtual PropertyMap getProperties() const;
    // Sets or adds the property; success.
    virtual Error setProperty(const unsigned& id, const PropertyValue& value);
    // "Node <sensor> <path>".
    virtual operator std::string() const;

    unsigned getSensor() const;
    std::string getPath() const;

protected:
    mutable RQ::Mutex nodeMutex;
    unsigned status;
    unsigned sensor;
    std::string description;
    PropertyMap properties;
    std::string path;
    std::string parent;
};

} // namespace IC

#endif
