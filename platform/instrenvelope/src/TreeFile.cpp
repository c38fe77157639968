// The JSON tree file:
//   {"nodes": [{"path": "/Root/Bmc/User2", "kind": "BMCUser", "description": "USERID",
//               "status": 1,
//               "properties": {"Name": {"string": "USERID"}, "Authority": {"unsigned": 4}}}]}
// "kind" is a NodeType name or number, property keys are Properties names or numbers, and each
// value names its type: "unsigned", "string", "unsigned[]" or "string[]".
#include "Tree.h"

#include <instrenvelope/Instrumentation.h>

#include <nlohmann/json.hpp>
#include <qv/readfile.h>

#include <limits>
#include <stdexcept>

namespace RQ {
namespace envelope {
namespace {

using nlohmann::json;

// parseTree prefixes these messages with the file name and rethrows them as TreeSourceError.
struct Problem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only non-negative integers up to 4294967295 pass. Negative numbers, floats such as 1.0 and
// strings are refused.
unsigned toUnsigned(const json& value, const std::string& where)
{
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        throw Problem(where + " is not an unsigned 32-bit number");
    }
    return static_cast<unsigned>(value.get<std::uint64_t>());
}

std::string toString(const json& value, const std::string& where)
{
    if (!value.is_string()) {
        throw Problem(where + " is not a string");
    }
    return value.get<std::string>();
}

PropertyValue toValue(const json& typed, const std::string& where)
{
    // The value must be an object with one member whose key names the type. For example,
    // {"unsigned[]": [1, 2]} gives a vector holding 1 and 2; an empty object or one with two keys
    // throws.
    if (!typed.is_object() || typed.size() != 1) {
        throw Problem(where + " must be an object with one member: \"unsigned\", \"string\", \"unsigned[]\" or "
                              "\"string[]\"");
    }
    const std::string& type = typed.begin().key();
    const json& value = typed.begin().value();
    // Messages nest the context, for example: node 0 ('/Root/A') property "Name" (string) is not a
    // string.
    std::string const inner = where + " (" + type + ")";
    if (type == "unsigned") {
        return toUnsigned(value, inner);
    }
    if (type == "string") {
        return toString(value, inner);
    }
    if (type == "unsigned[]" || type == "string[]") {
        if (!value.is_array()) {
            throw Problem(inner + " is not an array");
        }
        if (type == "unsigned[]") {
            std::vector<unsigned> out;
            for (std::size_t i = 0; i < value.size(); ++i) {
                out.push_back(toUnsigned(value[i], inner + " element " + std::to_string(i)));
            }
            return out;
        }
        std::vector<std::string> out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            out.push_back(toString(value[i], inner + " element " + std::to_string(i)));
        }
        return out;
    }
    throw Problem(where + " has the unknown type \"" + type + "\"");
}

// "path" and "kind" are required. "description", "status" and "properties" are optional and
// otherwise keep NodeSpec's default values.
NodeSpec toNode(const json& node, const std::string& where)
{
    if (!node.is_object()) {
        throw Problem(where + " is not an object");
    }
    NodeSpec spec;
    if (!node.contains("path")) {
        throw Problem(where + " has no \"path\"");
    }
    spec.path = toString(node["path"], where + " \"path\"");
    // Every later message quotes the path so the node can be found in the file.
    std::string const at = where + " ('" + spec.path + "')";
    if (spec.path.empty()) {
        throw Problem(at + " has an empty path");
    }
    if (!node.contains("kind")) {
        throw Problem(at + " has no \"kind\"");
    }
    const json& kind = node["kind"];
    // A string kind must name a lexicon entry, or be its number written in digits. A numeric kind
    // is taken as given, even when no entry has that value.
    if (kind.is_string()) {
        if (!nodeTypeFromName(kind.get<std::string>(), spec.kind)) {
            throw Problem(at + " has the unknown kind \"" + kind.get<std::string>() + "\"");
        }
    } else {
        spec.kind = toUnsigned(kind, at + " \"kind\"");
    }
    if (node.contains("description")) {
        spec.description = toString(node["description"], at + " \"description\"");
    }
    if (node.contains("status")) {
        spec.status = toUnsigned(node["status"], at + " \"status\"");
    }
    if (node.contains("properties")) {
        const json& properties = node["properties"];
        if (!properties.is_object()) {
            throw Problem(at + " \"properties\" is not an object");
        }
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            std::string const name = at + " property \"" + it.key() + "\"";
            unsigned id = 0;
            // Keys are always JSON strings, so a numeric key such as "7" must still match a known
            // property's value.
            if (!propertyFromName(it.key(), id)) {
                throw Problem(name + " is not a known property identifier");
            }
            spec.properties[id] = toValue(it.value(), name);
        }
    }
    return spec;
}

} // namespace

// JSON syntax errors, shape errors and library type errors all become TreeSourceError prefixed
// with the file name.
std::vector<NodeSpec> parseTree(const std::string& text, const std::string& fileName)
{
    std::string const name = "tree file '" + fileName + "': ";
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw TreeSourceError(name + "is not valid JSON: " + e.what());
    }
    try {
        if (!document.is_object() || !document.contains("nodes") || !document["nodes"].is_array()) {
            throw Problem("the top level must be an object with a \"nodes\" array");
        }
        std::vector<NodeSpec> nodes;
        const json& list = document["nodes"];
        // Nodes keep their file order. Duplicate paths are not checked here; Tree::addLocked
        // rejects them when the nodes are added.
        for (std::size_t i = 0; i < list.size(); ++i) {
            nodes.push_back(toNode(list[i], "node " + std::to_string(i)));
        }
        return nodes;
    } catch (const Problem& e) {
        throw TreeSourceError(name + e.what());
    } catch (const json::exception& e) {
        throw TreeSourceError(name + e.what());
    }
}

std::vector<NodeSpec> readTreeFile(const std::string& fileName)
{
    // Tree files are read whole; a larger one is refused rather than read into memory. The file is
    // the one the setting names: a link there is followed to it.
    constexpr std::size_t maximumTreeFile = 64u * 1024u * 1024u;
    std::string text;
    std::string reason;
    // Missing and unopenable files share one message. A refused read reports the reason
    // qv::readRegularFile gives.
    switch (qv::readRegularFile(fileName, maximumTreeFile, text, reason, qv::Links::Followed)) {
    case qv::ReadResult::Read: return parseTree(text, fileName);
    case qv::ReadResult::Missing:
    case qv::ReadResult::CannotOpen: throw TreeSourceError("tree file '" + fileName + "': cannot be opened");
    case qv::ReadResult::Refused: break;
    }
    throw TreeSourceError("tree file '" + fileName + "': " + reason);
}

} // namespace envelope
} // namespace RQ
