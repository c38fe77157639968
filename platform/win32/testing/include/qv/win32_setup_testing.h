// Test hooks for the setup calls: values of the machine registry (the stand-in's on Linux, the
// real registry in the Windows form, Wine's under Wine) and a failing socket library start-up.
#ifndef QV_WIN32_SETUP_TESTING_H
#define QV_WIN32_SETUP_TESTING_H

#include <string>

namespace qv::win32::testing {

// Sets a text value under HKEY_LOCAL_MACHINE\key (creating the key); false when refused.
bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);
// Removes the value; true when it is gone afterwards.
bool removeMachineValue(const std::wstring& key, const std::wstring& name);

// Makes the socket library's start-up fail with the code (0: works again). False where the
// system's own library is used and cannot be made to fail (the Windows form).
bool failSocketStartup(int code);

// Only the owner may reach the file or directory (Linux: no group or other permission bits;
// Windows: a protected access list whose one entry is this process's user).
bool isOwnerOnly(const std::string& path);

} // namespace qv::win32::testing

#endif
