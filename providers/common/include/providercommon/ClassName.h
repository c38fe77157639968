// How a provider compares CIM class names: without regard to the case of ASCII letters, as CIM
// names compare. A CIM server hands a request's class name on as its client spelt it, so
// "qvox_mgmthwsystemidentificationlight" names the same class as the declared
// "Qvox_MgmtHwSystemIdentificationLight". Method, property and key names are not class names.
#ifndef PROVIDERCOMMON_CLASSNAME_H
#define PROVIDERCOMMON_CLASSNAME_H

#include <cstddef>
#include <string_view>

namespace RQ {

// True when the two texts name the same class.
inline bool sameClassName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace RQ

#endif
