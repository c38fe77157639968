/*
 * Gives the system's unique identifier as a wide string: the trimmed QV_PRODUCT_UID setting when
 * it is non-empty, else the machine's own identifier, read from the registry or from the first
 * line of /etc/machine-id.
 */
#include <rqproduct/Product.h>

#include <rqcommon/Strings.h>

#include <qv/win32.h>

#include <cstdlib>
#include <fstream>

namespace RQ {
namespace {

std::string trimmed(std::string text)
{
    // Trims the end first, then the start: "  ab \n" becomes "  ab", then "ab". All blanks give an
    // empty string.
    std::string::size_type const end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    std::string::size_type const begin = text.find_first_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::string machineId()
{
#if QV_WIN32_REAL
    char value[128] = {};
    DWORD size = sizeof value;
    // A missing value, a wrong type or one longer than the 128-byte buffer gives an empty
    // identifier.
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::string();
    }
    return value;
#else
    // A missing file leaves id empty.
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    return trimmed(id);
#endif
}

} // namespace

std::wstring Product::getUid()
{
    const char* setting = std::getenv("QV_PRODUCT_UID");
    if (setting != nullptr && *setting != '\0') {
        return make_wstring(trimmed(setting));
    }
    return make_wstring(machineId());
}

} // namespace RQ
