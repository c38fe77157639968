/*
 * Implements the setup test hooks on Linux. Registry values, socket start-up failures and stream
 * failures are handed to the standin functions, so those hooks always return true. The two
 * ownership hooks read stat results for nativePath(path), and environment removal uses unsetenv.
 */
#include "../../src/SetupRegistryStandin.h"

#include <qv/win32_setup.h>
#include <qv/win32_setup_testing.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace qv::win32::testing {

bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    standin::setMachineValue(key, name, &value);
    return true;
}

bool removeMachineValue(const std::wstring& key, const std::wstring& name)
{
    // A null value pointer is how removal is asked of standin::setMachineValue.
    standin::setMachineValue(key, name, nullptr);
    return true;
}

bool failSocketStartup(int code)
{
    standin::setSocketStartupFailure(code);
    return true;
}

bool isOwnerAndAdministratorsOnly(const std::string& path)
{
    struct stat st;
    // The 077 mask covers every group and other bit, so 0600 passes and 0640 fails; stat follows a
    // link, so a link is judged by its target.
    return ::stat(nativePath(path).c_str(), &st) == 0 && (st.st_mode & 077) == 0;
}

std::string ownerAndAccess(const std::string& path)
{
    struct stat st;
    // lstat describes a link itself rather than its target; the text reads like "owner 1000:1000
    // mode 0644" and fits in 64 bytes.
    if (::lstat(nativePath(path).c_str(), &st) != 0) {
        return std::string();
    }
    char text[64];
    std::snprintf(text, sizeof text, "owner %lu:%lu mode %04o", static_cast<unsigned long>(st.st_uid),
                  static_cast<unsigned long>(st.st_gid), static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

bool giveToAnotherOwner(const std::string& path)
{
    // Picks an id that differs from this process's user id; lchown fails without the privilege,
    // which gives false.
    const uid_t other = ::getuid() == 4242 ? 4343 : 4242;
    return ::lchown(nativePath(path).c_str(), other, other) == 0;
}

bool failStreamAfter(const std::string& path, std::size_t bytes)
{
    standin::setStreamFailure(nativePath(path), bytes);
    return true;
}

bool unsetEnvironment(const std::string& name)
{
    return ::unsetenv(name.c_str()) == 0;
}

} // namespace qv::win32::testing
