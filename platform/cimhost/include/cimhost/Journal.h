// What the CIM host records of the broker's work, and the broker operations that can be made to
// fail; the host keeps the records, its test hooks read them.
#ifndef CIMHOST_JOURNAL_H
#define CIMHOST_JOURNAL_H

#include <cstddef>
#include <string>

namespace cimhost {

// Broker operations that can be made to fail (status CMPI_RC_ERR_FAILED, no object).
enum class BrokerOp : unsigned {
    NewObjectPath,
    NewInstance,
    NewArray,
    NewString,
    NewArgs,
    NewDateTime,
    EnumerateInstances,
    EnumerateInstanceNames,
    GetInstance,
    InvokeMethod,
    Associators,
    DeliverIndication,
    // Object path operations: the text of a path (toString) is not made.
    ObjectPathToString,
    // Enumerations of up-calls: getNext hands no element.
    EnumerationNext,
    AttachThread
};

inline constexpr std::size_t kBrokerOpCount = static_cast<std::size_t>(BrokerOp::AttachThread) + 1;

// One broker trace or log message.
struct TraceRecord {
    int level = 0;
    std::string component;
    std::string text;
    std::string string; // the optional string argument, "" when absent
    bool hasString = false;
};

} // namespace cimhost

#endif
