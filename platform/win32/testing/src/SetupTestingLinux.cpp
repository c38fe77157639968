#include "../../src/SetupRegistryStandin.h"

#include <qv/win32_setup.h>
#include <qv/win32_setup_testing.h>

#include <sys/stat.h>

namespace qv::win32::testing {

bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    standin::setMachineValue(key, name, &value);
    return true;
}

bool removeMachineValue(const std::wstring& key, const std::wstring& name)
{
    standin::setMachineValue(key, name, nullptr);
    return true;
}

bool failSocketStartup(int code)
{
    standin::setSocketStartupFailure(code);
    return true;
}

bool isOwnerOnly(const std::string& path)
{
    struct stat st;
    return ::stat(nativePath(path).c_str(), &st) == 0 && (st.st_mode & 077) == 0;
}

} // namespace qv::win32::testing
