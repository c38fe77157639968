#include <cimhost/ClassRegistry.h>

#include "Names.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cimhost {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& origin, const std::string& what)
{
    throw HostError("class file " + origin + ": " + what);
}

// An integer in decimal or 0x hexadecimal, within [min, max].
bool parseInteger(const std::string& text, bool isSigned, CMPIUint64 max, CMPIUint64& out)
{
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    if (isSigned) {
        const long long v = std::strtoll(text.c_str(), &end, 0);
        if (errno != 0 || *end != '\0') {
            return false;
        }
        const long long limit = static_cast<long long>(max);
        if (v > limit || v < -limit - 1) {
            return false;
        }
        out = static_cast<CMPIUint64>(v);
        return true;
    }
    if (text[0] == '-') {
        return false;
    }
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > max) {
        return false;
    }
    out = v;
    return true;
}

Value scalarFromText(CMPIType type, const std::string& text, std::string& error)
{
    CMPIUint64 n = 0;
    switch (type) {
    case CMPI_string: return Value::ofString(text);
    case CMPI_boolean:
        if (text == "true" || text == "TRUE" || text == "1") {
            return Value::ofBoolean(true);
        }
        if (text == "false" || text == "FALSE" || text == "0") {
            return Value::ofBoolean(false);
        }
        break;
    case CMPI_uint8:
    case CMPI_uint16:
    case CMPI_uint32:
    case CMPI_uint64:
    case CMPI_char16: {
        const unsigned bytes = type == CMPI_uint8 ? 1 : (type == CMPI_uint32 ? 4 : (type == CMPI_uint64 ? 8 : 2));
        const CMPIUint64 max = bytes == 8 ? ~0ULL : ((1ULL << (bytes * 8)) - 1);
        if (parseInteger(text, false, max, n)) {
            Value v = Value::ofUint64(n);
            v.type = type;
            v.scalar = CMPIValue{};
            if (type == CMPI_uint8)
                v.scalar.uint8 = static_cast<CMPIUint8>(n);
            else if (type == CMPI_uint16)
                v.scalar.uint16 = static_cast<CMPIUint16>(n);
            else if (type == CMPI_char16)
                v.scalar.char16 = static_cast<CMPIChar16>(n);
            else if (type == CMPI_uint32)
                v.scalar.uint32 = static_cast<CMPIUint32>(n);
            else
                v.scalar.uint64 = n;
            return v;
        }
        break;
    }
    case CMPI_sint8:
    case CMPI_sint16:
    case CMPI_sint32:
    case CMPI_sint64: {
        const unsigned bytes = type == CMPI_sint8 ? 1 : (type == CMPI_sint16 ? 2 : (type == CMPI_sint32 ? 4 : 8));
        const CMPIUint64 max = (1ULL << (bytes * 8 - 1)) - 1;
        if (parseInteger(text, true, max, n)) {
            Value v = Value::ofSint64(static_cast<CMPISint64>(n));
            v.type = type;
            v.scalar = CMPIValue{};
            if (type == CMPI_sint8)
                v.scalar.sint8 = static_cast<CMPISint8>(n);
            else if (type == CMPI_sint16)
                v.scalar.sint16 = static_cast<CMPISint16>(n);
            else if (type == CMPI_sint32)
                v.scalar.sint32 = static_cast<CMPISint32>(n);
            else
                v.scalar.sint64 = static_cast<CMPISint64>(n);
            return v;
        }
        break;
    }
    case CMPI_real32:
    case CMPI_real64: {
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0') {
            Value v = Value::ofReal64(d);
            if (type == CMPI_real32) {
                v.type = CMPI_real32;
                v.scalar.real32 = static_cast<CMPIReal32>(d);
            }
            return v;
        }
        break;
    }
    case CMPI_dateTime: {
        const std::optional<DateTimeValue> dt = parseDateTime(text);
        if (dt) {
            return Value::ofDateTime(*dt);
        }
        break;
    }
    default: break;
    }
    error = "'" + text + "' is not a valid " + typeName(type);
    return Value::null(type);
}

std::string scalarText(const json& item)
{
    if (item.is_string()) {
        return item.get<std::string>();
    }
    if (item.is_boolean()) {
        return item.get<bool>() ? "true" : "false";
    }
    if (item.is_number()) {
        return item.dump();
    }
    return std::string();
}

Value valueFromJson(CMPIType type, const json& item, const std::string& origin, const std::string& where)
{
    if (item.is_null()) {
        return Value::null(type);
    }
    std::string error;
    if ((type & CMPI_ARRAY) != 0) {
        if (!item.is_array()) {
            fail(origin, where + ": an array is expected");
        }
        const CMPIType elementType = static_cast<CMPIType>(type & ~CMPI_ARRAY);
        std::vector<Value> elements;
        for (const json& e : item) {
            elements.push_back(valueFromJson(elementType, e, origin, where));
        }
        return Value::ofArray(elementType, std::move(elements));
    }
    if (type == CMPI_ref || type == CMPI_instance || (!item.is_string() && !item.is_number() && !item.is_boolean())) {
        fail(origin, where + ": values of type " + typeName(type) + " cannot be given here");
    }
    Value v = scalarFromText(type, scalarText(item), error);
    if (!error.empty()) {
        fail(origin, where + ": " + error);
    }
    return v;
}

const json& member(const json& object, const char* name, const std::string& origin, const std::string& where)
{
    const auto it = object.find(name);
    if (it == object.end()) {
        fail(origin, where + ": \"" + name + "\" is missing");
    }
    return *it;
}

std::string stringMember(const json& object, const char* name, const std::string& origin, const std::string& where)
{
    const json& item = member(object, name, origin, where);
    if (!item.is_string() || item.get<std::string>().empty()) {
        fail(origin, where + ": \"" + name + "\" must be a non-empty string");
    }
    return item.get<std::string>();
}

} // namespace

const PropertyDef* ClassDef::property(const std::string& propertyName) const
{
    for (const PropertyDef& p : properties) {
        if (p.name.size() == propertyName.size() && namesEqual(p.name, propertyName)) {
            return &p;
        }
    }
    return nullptr;
}

std::vector<std::string> ClassDef::keyNames() const
{
    std::vector<std::string> names;
    for (const PropertyDef& p : properties) {
        if (p.key) {
            names.push_back(p.name);
        }
    }
    return names;
}

bool ClassRegistry::NameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            const unsigned char x = detail::foldCase(a[i]);
            const unsigned char y = detail::foldCase(b[i]);
            if (x != y) {
                return x < y;
            }
        }
    }
    return a.size() < b.size();
}

void ClassRegistry::add(ClassDef definition)
{
    const std::string key = definition.name;
    classes_[key] = std::move(definition);
}

const ClassDef* ClassRegistry::find(const std::string& className) const
{
    const auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<const ClassDef*> ClassRegistry::all() const
{
    std::vector<const ClassDef*> out;
    for (const auto& entry : classes_) {
        out.push_back(&entry.second);
    }
    return out;
}

void ClassRegistry::loadFile(const std::string& path, std::vector<InstanceData>& fixtures)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw HostError("class file " + path + ": cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw HostError("class file " + path + ": cannot be read");
    }
    loadText(text.str(), path, fixtures);
}

void ClassRegistry::loadText(const std::string& text, const std::string& origin, std::vector<InstanceData>& fixtures)
{
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        fail(origin, std::string("malformed JSON: ") + e.what());
    }
    if (!document.is_object()) {
        fail(origin, "the top level must be an object");
    }
    // Parse everything first: a bad file changes nothing.
    std::vector<ClassDef> parsed;
    const auto classesIt = document.find("classes");
    if (classesIt != document.end()) {
        if (!classesIt->is_array()) {
            fail(origin, "\"classes\" must be an array");
        }
        for (const json& c : *classesIt) {
            if (!c.is_object()) {
                fail(origin, "each class must be an object");
            }
            ClassDef def;
            def.name = stringMember(c, "name", origin, "class");
            const std::string where = "class " + def.name;
            if (c.contains("provider")) {
                def.provider = stringMember(c, "provider", origin, where);
            }
            const json& props = member(c, "properties", origin, where);
            if (!props.is_array()) {
                fail(origin, where + ": \"properties\" must be an array");
            }
            for (const json& p : props) {
                if (!p.is_object()) {
                    fail(origin, where + ": each property must be an object");
                }
                PropertyDef prop;
                prop.name = stringMember(p, "name", origin, where);
                const std::string typeText = stringMember(p, "type", origin, where + "." + prop.name);
                const std::optional<CMPIType> type = typeFromName(typeText);
                if (!type) {
                    fail(origin, where + "." + prop.name + ": unknown type \"" + typeText + "\"");
                }
                prop.type = *type;
                if (p.contains("key")) {
                    if (!p["key"].is_boolean()) {
                        fail(origin, where + "." + prop.name + ": \"key\" must be true or false");
                    }
                    prop.key = p["key"].get<bool>();
                }
                if (def.property(prop.name) != nullptr) {
                    fail(origin, where + ": property " + prop.name + " is defined twice");
                }
                def.properties.push_back(prop);
            }
            parsed.push_back(std::move(def));
        }
    }
    ClassRegistry staged = *this;
    for (ClassDef& def : parsed) {
        staged.add(std::move(def));
    }
    std::vector<InstanceData> instances;
    const auto instancesIt = document.find("instances");
    if (instancesIt != document.end()) {
        if (!instancesIt->is_array()) {
            fail(origin, "\"instances\" must be an array");
        }
        for (const json& i : *instancesIt) {
            if (!i.is_object()) {
                fail(origin, "each instance must be an object");
            }
            InstanceData instance;
            instance.path.className = stringMember(i, "class", origin, "instance");
            const std::string where = "instance of " + instance.path.className;
            const ClassDef* def = staged.find(instance.path.className);
            if (def == nullptr) {
                fail(origin, where + ": unknown class");
            }
            instance.path.className = def->name;
            if (i.contains("namespace")) {
                instance.path.nameSpace = stringMember(i, "namespace", origin, where);
            }
            const json& props = member(i, "properties", origin, where);
            if (!props.is_object()) {
                fail(origin, where + ": \"properties\" must be an object");
            }
            for (const auto& item : props.items()) {
                const PropertyDef* prop = def->property(item.key());
                if (prop == nullptr) {
                    fail(origin, where + ": unknown property " + item.key());
                }
                Value v = valueFromJson(prop->type, item.value(), origin, where + "." + prop->name);
                if (prop->key) {
                    instance.path.keys.push_back({prop->name, v});
                }
                instance.properties.push_back({prop->name, std::move(v)});
            }
            instances.push_back(std::move(instance));
        }
    }
    *this = std::move(staged);
    fixtures.insert(fixtures.end(), instances.begin(), instances.end());
}

Value ClassRegistry::parseValue(const std::string& className, const std::string& property,
                                const std::string& text) const
{
    const ClassDef* def = find(className);
    const PropertyDef* prop = def != nullptr ? def->property(property) : nullptr;
    if (prop == nullptr) {
        return Value::ofString(text);
    }
    if ((prop->type & CMPI_ARRAY) != 0 || prop->type == CMPI_ref || prop->type == CMPI_instance) {
        throw HostError("property " + property + " of " + className + " (" + typeName(prop->type) +
                        ") cannot be given as text");
    }
    std::string error;
    Value v = scalarFromText(prop->type, text, error);
    if (!error.empty()) {
        throw HostError("property " + property + " of " + className + ": " + error);
    }
    return v;
}

} // namespace cimhost
