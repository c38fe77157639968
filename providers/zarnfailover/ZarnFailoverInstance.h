// The indication instance of a failover, built through the broker.
#ifndef ZARNFAILOVER_ZARNFAILOVERINSTANCE_H
#define ZARNFAILOVER_ZARNFAILOVERINSTANCE_H

#include <providercommon/Road.h>

#include <cmpi/CmpiFunctions.h>

#include <string>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// An object the check's thread got from the broker (made by it, or handed back by an up-call),
// released when the holder goes unless taken from it: a thread of the library's own gives back
// what it got before it detaches, as a CIM server frees what such a thread leaves (sfcb twice).
template <class Object>
class BrokerObject {
public:
    explicit BrokerObject(Object* object) : object_(object) {}
    ~BrokerObject()
    {
        if (isUsable(object_)) {
            object_->ft->release(object_);
        }
    }
    BrokerObject(const BrokerObject&) = delete;
    BrokerObject& operator=(const BrokerObject&) = delete;

    Object* get() const { return object_; }
    // The object, now the caller's to release.
    Object* take()
    {
        Object* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    Object* object_;
};

// The namespace the indication is delivered into.
extern const char* const IndicationNamespace;

// The indication of `className` with its seventeen properties (identifier, times, alerting
// element, message, system), made through `broker`; null when its path, the instance or the
// alerting element's path could not be made. The caller releases it; everything else made for it
// is released here.
CMPIInstance* createZarnFailoverAdapterIndicationInstance(const CMPIBroker* broker, const std::string& className,
                                                          const std::string& elementType, const std::string& eventText,
                                                          const std::string& uuid);

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
