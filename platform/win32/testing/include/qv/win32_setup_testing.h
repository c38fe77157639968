// Test hooks for the setup calls: values of the machine registry (the stand-in's on Linux, the
// real registry in the Windows form, Wine's under Wine), a failing socket library start-up,
// file streams that fail part way, and the environment.
#ifndef QV_WIN32_SETUP_TESTING_H
#define QV_WIN32_SETUP_TESTING_H

#include <cstddef>
#include <string>

namespace qv::win32::testing {

// Sets a text value under HKEY_LOCAL_MACHINE\key (creating the key); false when refused.
bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);
// Removes the value; true when it is gone afterwards.
bool removeMachineValue(const std::wstring& key, const std::wstring& name);

// Makes the socket library's start-up fail with the code (0: works again). False where the
// system's own library is used and cannot be made to fail (the Windows form).
bool failSocketStartup(int code);

// Only the owner, the system account and the administrators may reach the file or directory
// (Linux: no group or other permission bits; Windows: a protected access list whose entries
// allow this process's user, SYSTEM and the Administrators group, and nobody else).
bool isOwnerAndAdministratorsOnly(const std::string& path);

// The file's owner and access as a text to compare (Linux: owner, group and mode; Windows: the
// owner and the access list in the security descriptor string format); empty when unreadable.
std::string ownerAndAccess(const std::string& path);
// Gives the file to another owner and group than this process's; false where that cannot be
// done (without the privilege, and in the Windows form).
bool giveToAnotherOwner(const std::string& path);

// The next stream that the setup calls open at the path (openFile, openRegularFile) passes that
// many bytes, then fails every read or write. False where streams cannot be made to fail (the
// Windows form).
bool failStreamAfter(const std::string& path, std::size_t bytes);

// Removes the variable from the environment (a variable set to "" is still set).
bool unsetEnvironment(const std::string& name);

} // namespace qv::win32::testing

#endif
