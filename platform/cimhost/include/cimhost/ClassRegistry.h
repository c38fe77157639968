// The class definitions the CIM host knows: for each class its properties with their types, which
// of them are keys, and which loaded provider serves it.
//
// Class-definition file (JSON):
//   {
//     "classes": [
//       { "name": "Acme_Fan", "provider": "FanProvider",
//         "properties": [ { "name": "DeviceID", "type": "string", "key": true },
//                         { "name": "Speeds", "type": "uint32[]" } ] }
//     ],
//     "instances": [
//       { "class": "Acme_Fan", "namespace": "root/acme",
//         "properties": { "DeviceID": "fan0", "Speeds": [1200, 1400] } }
//     ]
//   }
// "provider" and "instances" are optional; fixture instances are served for classes that no
// provider serves. Property types: boolean, char16, uint8..uint64, sint8..sint64, real32,
// real64, string, datetime, ref (reference), each with "[]" for an array.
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
};

struct ClassDef {
    std::string name;
    std::string provider;
    std::vector<PropertyDef> properties;

    const PropertyDef* property(const std::string& name) const;
    std::vector<std::string> keyNames() const;
};

class ClassRegistry {
public:
    void add(ClassDef definition);
    const ClassDef* find(const std::string& className) const;
    std::vector<const ClassDef*> all() const;

    // Parses the class-definition file; throws HostError naming the file and what is wrong.
    // Fixture instances of the file are appended to `fixtures`.
    void loadFile(const std::string& path, std::vector<InstanceData>& fixtures);
    void loadText(const std::string& text, const std::string& origin, std::vector<InstanceData>& fixtures);

    // A value of a property given as text ("5", "0x1F", "true", "abc"), typed by the class's
    // definition of the property (string when the class or property is unknown).
    Value parseValue(const std::string& className, const std::string& property, const std::string& text) const;

private:
    // Class names compare without regard to case.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, ClassDef, NameLess> classes_;
};

} // namespace cimhost

#endif
