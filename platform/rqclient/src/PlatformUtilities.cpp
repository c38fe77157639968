/*
 * Works out the agent's data folder once per process: the QV_DATA_DIR setting, otherwise a
 * platform default, ended with a separator. Settings are read through the wide API on Windows and
 * as raw bytes elsewhere.
 */
#include <rqclient/PlatformUtilities.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <qv/win32.h>

#include <vector>
#endif

namespace RQ {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';

// The setting in UTF-8, read wide: a folder name in any script the system allows comes through,
// not only what the active code page can spell.
std::string setting(const char* name)
{
    std::wstring const wideName(name, name + std::char_traits<char>::length(name));
    // With no buffer, the call returns the size needed, null included. A result of 0 means the
    // setting is missing.
    DWORD const size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        return std::string();
    }
    std::vector<wchar_t> wide(size);
    DWORD const length = GetEnvironmentVariableW(wideName.c_str(), wide.data(), size);
    // A length of size or more means the value grew between the two calls.
    if (length == 0 || length >= size) {
        return std::string();
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return std::string();
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), &text[0], bytes, nullptr, nullptr);
    return text;
}
#else
constexpr char kSeparator = '/';

// The setting's bytes as they are (UTF-8).
std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}
#endif

std::string dataFolder()
{
    std::string folder = setting("QV_DATA_DIR");
    if (folder.empty()) {
#if defined(_WIN32)
        std::string common = setting("ProgramData");
        folder = (common.empty() ? std::string("C:\\ProgramData") : common) + "\\Corvane\\Data";
#else
        folder = "/var/lib/corvane";
#endif
    }
    if (folder.back() != '/' && folder.back() != kSeparator) {
        folder += kSeparator;
    }
    return folder;
}

} // namespace

const char* PlatformUtilities::getOsteroDataDir()
{
    // The value is built on the first call. Later changes to the setting are not seen, and the
    // pointer stays valid until the process ends.
    static std::string const folder = dataFolder();
    return folder.c_str();
}

} // namespace RQ
