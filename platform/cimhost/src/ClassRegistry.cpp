#include <cimhost/ClassRegistry.h>

#include "Names.h"

#include <qv/readfile.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace cimhost {

namespace {

using nlohmann::json;

// Every class file error names the file and the place in it where the problem was found.
[[noreturn]] void fail(const std::string& origin, const std::string& what)
{
    throw HostError("class file " + origin + ": " + what);
}

// An integer in decimal or 0x hexadecimal, within [min, max].
bool parseInteger(const std::string& text, bool isSigned, CMPIUint64 max, CMPIUint64& out)
{
    // Returns false on empty text, trailing characters, overflow or an out-of-range value, and
    // then leaves out unchanged. A signed value is stored in out as its 64-bit two's complement
    // pattern.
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
        // For a signed type the range is max down to -max - 1: with max 127 (sint8), -128 to 127
        // are accepted.
        const long long limit = static_cast<long long>(max);
        if (v > limit || v < -limit - 1) {
            return false;
        }
        out = static_cast<CMPIUint64>(v);
        return true;
    }
    // strtoull would accept a minus sign and wrap the value, so negative text is refused before
    // parsing.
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

// On failure, error is set and a null value of the type is returned; callers check error, not the
// value.
Value scalarFromText(CMPIType type, const std::string& text, std::string& error)
{
    CMPIUint64 n = 0;
    switch (type) {
    case CMPI_string: return Value::ofString(text);
    case CMPI_boolean:
        // Only these spellings are accepted, so "True" or "yes" fail.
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
        // char16 is read as a two-byte unsigned value. For uint16 the maximum is (1 << 16) - 1 =
        // 65535.
        const unsigned bytes = type == CMPI_uint8 ? 1 : (type == CMPI_uint32 ? 4 : (type == CMPI_uint64 ? 8 : 2));
        // A shift by 64 bits would be undefined, so uint64 takes all bits set as its maximum
        // directly.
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
        // For sint16 the maximum is (1 << 15) - 1 = 32767, and parseInteger allows values down to
        // -32768.
        const CMPIUint64 max = (1ULL << (bytes * 8 - 1)) - 1;
        if (parseInteger(text, true, max, n)) {
            // The value is built as a 64-bit one, then its union is cleared and only the member
            // matching the type is set.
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
        // The whole text must be consumed. A real32 is parsed as a double and then narrowed.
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

// JSON numbers are turned back into their JSON text, so 42 becomes "42". Every scalar, whatever
// its JSON kind, then goes through the same text parser; other kinds give "".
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

// JSON null gives a null of the type, both at the top level and for each array element. Arrays are
// read element by element with the array bit cleared, so a nested array fails as an element.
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
    // References and embedded instances cannot be written in a class file, and JSON objects or
    // arrays given for a scalar type are refused.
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
    // A missing member throws; the returned reference points into the parsed document.
    const auto it = object.find(name);
    if (it == object.end()) {
        fail(origin, where + ": \"" + name + "\" is missing");
    }
    return *it;
}

std::string stringMember(const json& object, const char* name, const std::string& origin, const std::string& where)
{
    const json& item = member(object, name, origin, where);
    // An empty string is refused just like a wrong JSON type.
    if (!item.is_string() || item.get<std::string>().empty()) {
        fail(origin, where + ": \"" + name + "\" must be a non-empty string");
    }
    return item.get<std::string>();
}

// An optional member: its text, or "" when absent.
std::string optionalString(const json& object, const char* name, const std::string& origin, const std::string& where)
{
    return object.contains(name) ? stringMember(object, name, origin, where) : std::string();
}

// An absent flag takes the default. A present one must be a JSON boolean, so the string "true"
// fails.
bool optionalFlag(const json& object, const char* name, bool otherwise, const std::string& origin,
                  const std::string& where)
{
    const auto it = object.find(name);
    if (it == object.end()) {
        return otherwise;
    }
    if (!it->is_boolean()) {
        fail(origin, where + ": \"" + name + "\" must be true or false");
    }
    return it->get<bool>();
}

CMPIType typeMember(const json& object, const std::string& origin, const std::string& where)
{
    // The type name must be one typeFromName knows, otherwise loading stops.
    const std::string typeText = stringMember(object, "type", origin, where);
    const std::optional<CMPIType> type = typeFromName(typeText);
    if (!type) {
        fail(origin, where + ": unknown type \"" + typeText + "\"");
    }
    return *type;
}

const json& arrayMember(const json& object, const char* name, const std::string& origin, const std::string& where)
{
    const json& item = member(object, name, origin, where);
    if (!item.is_array()) {
        fail(origin, where + ": \"" + name + "\" must be an array");
    }
    return item;
}

// Locations in error messages grow as class.method.parameter. Parameters default to in and not
// out.
MethodDef methodFromJson(const json& m, const std::string& origin, const std::string& where)
{
    if (!m.is_object()) {
        fail(origin, where + ": each method must be an object");
    }
    MethodDef method;
    method.name = stringMember(m, "name", origin, where);
    const std::string at = where + "." + method.name;
    method.returnType = typeMember(m, origin, at);
    if (m.contains("parameters")) {
        for (const json& p : arrayMember(m, "parameters", origin, at)) {
            if (!p.is_object()) {
                fail(origin, at + ": each parameter must be an object");
            }
            ParameterDef parameter;
            parameter.name = stringMember(p, "name", origin, at);
            const std::string pat = at + "." + parameter.name;
            parameter.type = typeMember(p, origin, pat);
            parameter.referenceClass = optionalString(p, "class", origin, pat);
            parameter.in = optionalFlag(p, "in", true, origin, pat);
            parameter.out = optionalFlag(p, "out", false, origin, pat);
            method.parameters.push_back(std::move(parameter));
        }
    }
    return method;
}

// Both a single reference and an array of references count.
bool isReference(CMPIType type)
{
    return (type & ~CMPI_ARRAY) == CMPI_ref;
}

} // namespace

const PropertyDef* ClassDef::property(const std::string& propertyName) const
{
    // A match needs equal lengths as well as namesEqual.
    for (const PropertyDef& p : properties) {
        if (p.name.size() == propertyName.size() && namesEqual(p.name, propertyName)) {
            return &p;
        }
    }
    return nullptr;
}

const MethodDef* ClassDef::method(const std::string& methodName) const
{
    for (const MethodDef& m : methods) {
        if (m.name.size() == methodName.size() && namesEqual(m.name, methodName)) {
            return &m;
        }
    }
    return nullptr;
}

// Keys come in property order, with inherited ones first, because add copies the superclass's
// properties ahead of new ones.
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

// Compares names with case folded: characters are folded only where they differ, and when one name
// is a prefix of the other the shorter comes first. Example: "abc" and "ABD" first differ at the
// third character, where c comes before d, so "abc" sorts first; "Abc" and "aBC" are equivalent.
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

// Builds a resolved class from the superclass's properties and methods, then lays the class's own
// members over them. The superclass must already be in the registry.
void ClassRegistry::add(ClassDef definition)
{
    const std::string where = "class " + definition.name;
    ClassDef resolved;
    resolved.name = definition.name;
    resolved.provider = definition.provider;
    resolved.association = definition.association;
    resolved.indication = definition.indication;
    if (!definition.superclass.empty()) {
        const ClassDef* super = find(definition.superclass);
        // A class naming itself as its superclass is refused like an unknown superclass.
        if (super == nullptr || namesEqual(super->name, definition.name)) {
            throw HostError(where + ": unknown superclass " + definition.superclass);
        }
        // The superclass name is stored as registered, not as written in the definition.
        resolved.superclass = super->name;
        resolved.properties = super->properties;
        resolved.methods = super->methods;
        // Association and Indication pass to subclasses.
        resolved.association = resolved.association || super->association;
        resolved.indication = resolved.indication || super->indication;
    }
    for (PropertyDef& p : definition.properties) {
        PropertyDef* inherited = nullptr;
        // An own property replaces an inherited one of the same name in place, keeping the
        // inherited position.
        for (PropertyDef& q : resolved.properties) {
            if (namesEqual(q.name, p.name) && q.name.size() == p.name.size()) {
                inherited = &q;
            }
        }
        if (inherited == nullptr) {
            resolved.properties.push_back(std::move(p));
            continue;
        }
        // Redefining an inherited property with a different type is refused.
        if (inherited->type != p.type) {
            throw HostError(where + ": property " + p.name + " is " + typeName(inherited->type) + " in " +
                            resolved.superclass + ", not " + typeName(p.type));
        }
        // A key stays a key; the subclass may narrow the class of a reference.
        p.key = p.key || inherited->key;
        if (p.referenceClass.empty()) {
            p.referenceClass = inherited->referenceClass;
        }
        *inherited = std::move(p);
    }
    for (MethodDef& m : definition.methods) {
        auto same = std::find_if(resolved.methods.begin(), resolved.methods.end(), [&](const MethodDef& inherited) {
            return inherited.name.size() == m.name.size() && namesEqual(inherited.name, m.name);
        });
        // An own method with an inherited method's name replaces it whole, parameters included.
        if (same != resolved.methods.end()) {
            *same = std::move(m);
        } else {
            resolved.methods.push_back(std::move(m));
        }
    }
    // References, whether own or inherited, are allowed only in an association class.
    if (!resolved.association) {
        for (const PropertyDef& p : resolved.properties) {
            if (isReference(p.type)) {
                throw HostError(where + ": reference " + p.name + " in a class that is not an association");
            }
        }
    }
    const std::string key = resolved.name;
    // Adding a class under a name already registered replaces the earlier definition.
    classes_[key] = std::move(resolved);
}

void ClassRegistry::checkReferences(const std::string& className) const
{
    // An unknown className is ignored. Otherwise each reference class named by a property or by a
    // method parameter must be registered.
    const ClassDef* def = find(className);
    if (def == nullptr) {
        return;
    }
    auto known = [&](const std::string& referenceClass, const std::string& element) {
        if (!referenceClass.empty() && find(referenceClass) == nullptr) {
            throw HostError("class " + def->name + ": " + element + " refers to the unknown class " + referenceClass);
        }
    };
    for (const PropertyDef& p : def->properties) {
        known(p.referenceClass, "reference " + p.name);
    }
    for (const MethodDef& m : def->methods) {
        for (const ParameterDef& parameter : m.parameters) {
            known(parameter.referenceClass, "parameter " + m.name + "." + parameter.name);
        }
    }
}

bool ClassRegistry::isA(const std::string& className, const std::string& ancestor) const
{
    // The walk starts at the class itself, so isA(c, c) is true for a registered c; an
    // unregistered className is never found to derive from anything.
    const ClassDef* def = find(className);
    // A class is added after its superclass, so a chain is never longer than the registry.
    for (size_t steps = 0; def != nullptr && steps <= classes_.size(); ++steps) {
        if (def->name.size() == ancestor.size() && namesEqual(def->name, ancestor)) {
            return true;
        }
        def = def->superclass.empty() ? nullptr : find(def->superclass);
    }
    return false;
}

const ClassDef* ClassRegistry::find(const std::string& className) const
{
    const auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<const ClassDef*> ClassRegistry::all() const
{
    // Classes come in the order in which classes_ iterates its entries.
    std::vector<const ClassDef*> out;
    for (const auto& entry : classes_) {
        out.push_back(&entry.second);
    }
    return out;
}

void ClassRegistry::loadFile(const std::string& path, std::vector<InstanceData>& fixtures)
{
    // A class file is the build's own and small; what is not a regular file, or is larger than
    // this, is not read. A link at the name given is followed to its file.
    constexpr std::size_t maximumClassFile = 64u * 1024u * 1024u;
    std::string text;
    std::string reason;
    const qv::ReadResult read = qv::readRegularFile(path, maximumClassFile, text, reason, qv::Links::Followed);
    // A missing file gives a message without a reason; any other failed read includes the reason
    // from readRegularFile.
    if (read == qv::ReadResult::Missing) {
        throw HostError("class file " + path + ": cannot be read");
    }
    if (read != qv::ReadResult::Read) {
        throw HostError("class file " + path + ": cannot be read (" + reason + ")");
    }
    loadText(text, path, fixtures);
}

void ClassRegistry::loadText(const std::string& text, const std::string& origin, std::vector<InstanceData>& fixtures)
{
    json document;
    try {
        // Parse errors are rethrown as HostError naming the file.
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
            def.provider = optionalString(c, "provider", origin, where);
            def.superclass = optionalString(c, "superclass", origin, where);
            def.association = optionalFlag(c, "association", false, origin, where);
            def.indication = optionalFlag(c, "indication", false, origin, where);
            // "properties" is required in each class, while "methods" is optional.
            for (const json& p : arrayMember(c, "properties", origin, where)) {
                if (!p.is_object()) {
                    fail(origin, where + ": each property must be an object");
                }
                PropertyDef prop;
                prop.name = stringMember(p, "name", origin, where);
                const std::string at = where + "." + prop.name;
                prop.type = typeMember(p, origin, at);
                prop.key = optionalFlag(p, "key", false, origin, at);
                prop.referenceClass = optionalString(p, "class", origin, at);
                // Duplicates are caught within one definition; redefining an inherited property is
                // handled later by add.
                if (def.property(prop.name) != nullptr) {
                    fail(origin, where + ": property " + prop.name + " is defined twice");
                }
                def.properties.push_back(prop);
            }
            if (c.contains("methods")) {
                for (const json& m : arrayMember(c, "methods", origin, where)) {
                    MethodDef method = methodFromJson(m, origin, where);
                    if (def.method(method.name) != nullptr) {
                        fail(origin, where + ": method " + method.name + " is defined twice");
                    }
                    def.methods.push_back(std::move(method));
                }
            }
            parsed.push_back(std::move(def));
        }
    }
    // Each class is checked against those before it, as a CIM server takes a MOF file; the class
    // of a reference may also come later in the file.
    ClassRegistry staged = *this;
    // The names are kept aside because add consumes each definition.
    std::vector<std::string> names;
    try {
        for (ClassDef& def : parsed) {
            names.push_back(def.name);
            staged.add(std::move(def));
        }
        // References are checked only after every class in the file is staged, which is what lets
        // a reference name a later class.
        for (const std::string& name : names) {
            staged.checkReferences(name);
        }
    } catch (const HostError& e) {
        // A HostError from add or checkReferences is rethrown with the file name in front.
        fail(origin, e.what());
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
            // Instances are resolved against the staged registry, so they may use classes from
            // this same file.
            const ClassDef* def = staged.find(instance.path.className);
            if (def == nullptr) {
                fail(origin, where + ": unknown class");
            }
            // The class name is replaced by its registered spelling.
            instance.path.className = def->name;
            if (i.contains("namespace")) {
                instance.path.nameSpace = stringMember(i, "namespace", origin, where);
            }
            const json& props = member(i, "properties", origin, where);
            if (!props.is_object()) {
                fail(origin, where + ": \"properties\" must be an object");
            }
            // Each key property given also goes into the path's keys, in the order the JSON
            // members are read; properties not given are left out.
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
    // Fixtures are appended only after the registry is committed, so a failed file adds none.
    fixtures.insert(fixtures.end(), instances.begin(), instances.end());
}

Value ClassRegistry::parseValue(const std::string& className, const std::string& property,
                                const std::string& text) const
{
    // An unknown class or property gives the text back as a string value instead of an error.
    // Arrays, references and embedded instances cannot be given as text.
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
