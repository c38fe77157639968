// Value types of the instrumentation tree, shared by the envelope and its test library.
#ifndef INSTRENVELOPE_DETAIL_TREETYPES_H
#define INSTRENVELOPE_DETAIL_TREETYPES_H

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace RQ {
namespace envelope {

using PropertyValue = std::variant<unsigned, std::string, std::vector<unsigned>, std::vector<std::string>>;

// One node as a source describes it.
struct NodeSpec {
    std::string path;
    unsigned kind = 0;
    std::string description;
    unsigned status = 1;
    std::map<unsigned, PropertyValue> properties;
};

// The members of RQ::Instrumentation that a test can make throw.
enum class Call {
    SelectNode,
    Next,
    GetNodeDescription,
    GetPathToNode,
    GetPathToParentNode,
    GetNodeStatus,
    ConvertPathToString,
    GetProperty,
    SetProperty,
};

enum class Access { Get, Set };

struct Write {
    std::string path;
    unsigned property;
    PropertyValue value;
};

} // namespace envelope
} // namespace RQ

#endif
