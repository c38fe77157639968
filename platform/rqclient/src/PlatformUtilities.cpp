#include <rqclient/PlatformUtilities.h>

#include <cstdlib>
#include <string>

namespace RQ {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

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
    static std::string const folder = dataFolder();
    return folder.c_str();
}

} // namespace RQ
