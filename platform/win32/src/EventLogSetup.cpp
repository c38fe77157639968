// The setup file of the registry and event-log stand-in (form in <qv/testing/EventLogStandin.h>).
#include "EventLogStandinState.h"

#include <qv/testing/EventLogStandin.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace qv {
namespace win32 {
namespace standin {

namespace {

using nlohmann::json;

// Every rejection of the setup text leaves through here as one SetupError whose message reads
// "event-log setup '<origin>': <where>: <what>", for example origin "fuzz" and where "key 2 value
// \"x\"".
[[noreturn]] void fail(const std::string& origin, const std::string& where, const std::string& what)
{
    throw SetupError("event-log setup '" + origin + "': " + where + ": " + what);
}

DWORD dwordOf(const json& value, const std::string& origin, const std::string& where)
{
    // The size is checked as a 64-bit number before get<DWORD>, so 4294967296 is refused rather
    // than cut down; negative numbers and fractions such as 5.0 fail is_number_unsigned.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<DWORD>::max()) {
        fail(origin, where, "expected an unsigned 32-bit number");
    }
    return value.get<DWORD>();
}

RegistryValue valueOf(const json& spec, const std::string& origin, const std::string& where)
{
    // The object holds exactly one member, or two when one of them is "type": {"dword": 1} and
    // {"type": 3, "bytes": [1]} pass, while {"dword": 1, "sz": "a"} and {"type": 3} alone are
    // refused.
    if (!spec.is_object() || spec.size() != (spec.contains("type") ? 2u : 1u)) {
        fail(origin, where,
             "a value is one of {\"dword\": n}, {\"sz\": text}, {\"expand_sz\": text} or "
             "{\"type\": n, \"bytes\": [...]}");
    }
    RegistryValue value;
    if (spec.contains("dword")) {
        DWORD const number = dwordOf(spec["dword"], origin, where);
        value.type = REG_DWORD;
        value.bytes.resize(4);
        for (unsigned i = 0; i < 4; ++i) {
            // For example, 0x01020304 is stored as the bytes 04 03 02 01.
            value.bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFFu); // little-endian
        }
    } else if (spec.contains("sz") || spec.contains("expand_sz")) {
        const json& text = spec.contains("sz") ? spec["sz"] : spec["expand_sz"];
        if (!text.is_string()) {
            fail(origin, where, "expected a text");
        }
        value.type = spec.contains("sz") ? REG_SZ : REG_EXPAND_SZ;
        value.bytes = text.get<std::string>();
        // The terminator is stored as part of the value because RegQueryValueExA hands back the
        // stored bytes exactly and adds none; "ab" is kept as 3 bytes.
        value.bytes.push_back('\0');
    } else if (spec.contains("type") && spec.contains("bytes") && spec["bytes"].is_array()) {
        value.type = dwordOf(spec["type"], origin, where + " type");
        for (const json& byte : spec["bytes"]) {
            // Each element must be an unsigned integer no larger than 255, so 256, -1 and texts
            // are refused before the narrowing cast below.
            if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
                fail(origin, where, "bytes are numbers from 0 to 255");
            }
            value.bytes.push_back(static_cast<char>(byte.get<unsigned>()));
        }
    } else {
        fail(origin, where, "unknown value kind");
    }
    return value;
}

} // namespace

void parseSetup(const std::string& text, const std::string& origin, std::shared_ptr<RegistryKey>& localMachine,
                std::shared_ptr<RegistryKey>& currentUser, std::map<std::string, EventLogEntry, CaseLess>& eventLogs)
{
    // Parsing with exceptions turned off gives a discarded value for malformed JSON, so bad syntax
    // is reported as a SetupError like every other fault.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        fail(origin, "top level", "not a JSON object");
    }
    localMachine = std::make_shared<RegistryKey>();
    currentUser = std::make_shared<RegistryKey>();
    eventLogs.clear();
    // A missing "keys" or "eventLogs" counts as an empty array; a member that is present but not
    // an array is refused below.
    const json keys = root.value("keys", json::array());
    const json logs = root.value("eventLogs", json::array());
    if (!keys.is_array() || !logs.is_array()) {
        fail(origin, "top level", "\"keys\" and \"eventLogs\" are arrays");
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string const where = "key " + std::to_string(i);
        const json& key = keys[i];
        if (!key.is_object() || !key.contains("path") || !key["path"].is_string()) {
            fail(origin, where, "a key has a \"path\" text");
        }
        std::string const path = key["path"].get<std::string>();
        std::shared_ptr<RegistryKey> rootKey;
        std::string rest;
        for (const auto& named :
             {std::make_pair("HKEY_LOCAL_MACHINE", localMachine), std::make_pair("HKEY_CURRENT_USER", currentUser)}) {
            std::size_t const length = std::strlen(named.first);
            // The root name must end at the path's end or at a backslash, so "HKEY_LOCAL_MACHINEX"
            // matches neither root; "HKEY_CURRENT_USER\Software" gives rest "\Software".
            if (path.compare(0, length, named.first) == 0 && (path.size() == length || path[length] == '\\')) {
                rootKey = named.second;
                rest = path.substr(length);
            }
        }
        if (!rootKey) {
            fail(origin, where, "the path starts with HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER");
        }
        std::shared_ptr<RegistryKey> target = walkKey(rootKey, rest, true);
        const json values = key.value("values", json::object());
        if (!values.is_object()) {
            fail(origin, where, "\"values\" is an object");
        }
        for (const auto& item : values.items()) {
            // A value name already set on the target is overwritten by the later entry.
            target->values[item.key()] = valueOf(item.value(), origin, where + " value \"" + item.key() + "\"");
        }
    }
    for (std::size_t i = 0; i < logs.size(); ++i) {
        std::string const where = "event log " + std::to_string(i);
        const json& log = logs[i];
        if (!log.is_object() || !log.contains("name") || !log["name"].is_string() || !log.contains("records")) {
            fail(origin, where, "an event log has a \"name\" text and \"records\"");
        }
        EventLogEntry entry;
        entry.records = dwordOf(log["records"], origin, where);
        // "open" and "count" are true when absent.
        const json opens = log.value("open", json(true));
        const json counts = log.value("count", json(true));
        if (!opens.is_boolean() || !counts.is_boolean()) {
            fail(origin, where, "\"open\" and \"count\" are true or false");
        }
        entry.opens = opens.get<bool>();
        entry.counts = counts.get<bool>();
        // A name repeated in a later entry replaces the earlier entry, with names compared through
        // CaseLess.
        eventLogs[log["name"].get<std::string>()] = entry;
    }
}

} // namespace standin
} // namespace win32
} // namespace qv
