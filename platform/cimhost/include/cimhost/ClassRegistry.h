// The class definitions the CIM host knows: for each class its superclass, whether it is an
// association or an indication, its properties with their types (the class of a reference), which
// of them are keys, its methods, and which loaded provider serves it.
//
// Class-definition file (JSON):
//   {
//     "classes": [
//       { "name": "Acme_Fan", "superclass": "CIM_Fan", "provider": "FanProvider",
//         "properties": [ { "name": "DeviceID", "type": "string", "key": true },
//                         { "name": "Speeds", "type": "uint32[]" } ],
//         "methods": [ { "name": "SetSpeed", "type": "uint32",
//                        "parameters": [ { "name": "Speed", "type": "uint32", "in": true, "out": false } ] } ] },
//       { "name": "Acme_FanOfRack", "association": true,
//         "properties": [ { "name": "Fan", "type": "ref", "class": "Acme_Fan", "key": true } ] },
//       { "name": "Acme_FanAlert", "superclass": "CIM_AlertIndication", "indication": true, "properties": [] }
//     ],
//     "instances": [
//       { "class": "Acme_Fan", "namespace": "root/acme",
//         "properties": { "DeviceID": "fan0", "Speeds": [1200, 1400] } }
//     ]
//   }
// "superclass", "association", "indication", "provider", "methods", the "class" of a reference and
// "instances" are optional; fixture instances are served for classes that no provider serves.
// Property types: boolean, char16, uint8..uint64, sint8..sint64, real32, real64, string, datetime,
// ref (reference), each with "[]" for an array.
//
// A class is checked as a CIM server checks a class definition: its superclass must be known
// (earlier in the file or from an earlier file), the classes of its references too (anywhere in
// the file or from an earlier one), only an association has references, and a property declared
// again keeps the type its superclass gives it. A class
// has the properties and methods of its superclass besides its own, and is an association or an
// indication when its superclass is. "methods" absent means the class declares no methods.
#ifndef CIMHOST_CLASSREGISTRY_H
#define CIMHOST_CLASSREGISTRY_H

#include <cimhost/Value.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cimhost {

// Any failure the host reports to its caller: bad input files, libraries that cannot be loaded.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PropertyDef {
    std::string name;
    CMPIType type = CMPI_string;
    bool key = false;
    std::string referenceClass{}; // of a reference; empty: any class
};

struct ParameterDef {
    std::string name;
    CMPIType type = CMPI_string;
    std::string referenceClass{};
    bool in = true;
    bool out = false;
};

struct MethodDef {
    std::string name;
    CMPIType returnType = CMPI_uint32;
    std::vector<ParameterDef> parameters{};
};

struct ClassDef {
    std::string name;
    std::string provider;
    std::vector<PropertyDef> properties;
    std::string superclass{};
    bool association = false;
    bool indication = false;
    std::vector<MethodDef> methods{};

    const PropertyDef* property(const std::string& name) const;
    const MethodDef* method(const std::string& name) const;
    std::vector<std::string> keyNames() const;
};

class ClassRegistry {
public:
    // Adds (or replaces) a class, taking over what its superclass declares; throws HostError when
    // the class is not one a CIM server would take (see above; the classes of references are
    // checked by loadText, once the whole file is in).
    void add(ClassDef definition);
    const ClassDef* find(const std::string& className) const;
    std::vector<const ClassDef*> all() const;
    // Whether the class is `ancestor` or derives from it (names without regard to case); false
    // for an unknown class.
    bool isA(const std::string& className, const std::string& ancestor) const;

    // Parses the class-definition file; throws HostError naming the file and what is wrong.
    // Fixture instances of the file are appended to `fixtures`.
    void loadFile(const std::string& path, std::vector<InstanceData>& fixtures);
    void loadText(const std::string& text, const std::string& origin, std::vector<InstanceData>& fixtures);

    // A value of a property given as text ("5", "0x1F", "true", "abc"), typed by the class's
    // definition of the property (string when the class or property is unknown).
    Value parseValue(const std::string& className, const std::string& property, const std::string& text) const;

private:
    // Throws HostError when a reference of the class names a class the registry does not know.
    void checkReferences(const std::string& className) const;
    // Class names compare without regard to case.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, ClassDef, NameLess> classes_;
};

} // namespace cimhost

#endif
