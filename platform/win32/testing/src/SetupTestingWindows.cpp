/*
 * Implements the same test hooks with the Win32 API: registry writes and deletes under
 * HKEY_LOCAL_MACHINE, and file security read through GetNamedSecurityInfoA. The socket,
 * ownership-change and stream-failure hooks return false because they cannot be made to act.
 * isOwnerAndAdministratorsOnly checks the access list entry by entry against three SIDs, and
 * ownerAndAccess renders the owner and access list as security descriptor string text.
 */
#include <qv/win32.h>
#include <qv/win32_setup_testing.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace qv::win32::testing {

bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The REG_SZ size counts the terminating null in bytes: a 3-character value is (3+1)*2 = 8
    // bytes with 2-byte wchar_t.
    DWORD const bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    LONG const rc =
        RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

bool removeMachineValue(const std::wstring& key, const std::wstring& name)
{
    HKEY handle = nullptr;
    LONG const rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle);
    // A missing key means the value is already gone, which counts as success.
    if (rc == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    LONG const deleted = RegDeleteValueW(handle, name.c_str());
    RegCloseKey(handle);
    // ERROR_FILE_NOT_FOUND from the delete means the value was not there, so it is gone
    // afterwards.
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool failSocketStartup(int)
{
    return false;
}

bool isOwnerAndAdministratorsOnly(const std::string& path)
{
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // The access list must be present, since a null DACL grants everyone access. It must also be
    // protected, so entries inherited from the parent are not applied.
    bool result = acl != nullptr && GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                  (control & SE_DACL_PROTECTED) != 0;
    // Whom the entries allow: each of the three, and nobody else.
    HANDLE token = nullptr;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> user;
    if (result && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        // The first call only reports the needed size; the second fills the buffer, which is given
        // at least one byte so new[] never gets zero.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user.reset(new BYTE[size > 0 ? size : 1]);
        result = GetTokenInformation(token, TokenUser, user.get(), size, &size) != 0;
        CloseHandle(token);
    } else {
        result = false;
    }
    BYTE system[SECURITY_MAX_SID_SIZE];
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof system;
    DWORD administratorsSize = sizeof administrators;
    // SECURITY_MAX_SID_SIZE buffers can hold any SID, so both well-known SIDs fit.
    result = result && CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize) &&
             CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize);
    bool seen[3] = {false, false, false};
    // acl is dereferenced only while result is true, which requires acl to be non-null. Any entry
    // that is not access-allowed, a deny entry included, or that names another SID ends the check
    // with false.
    for (DWORD i = 0; result && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            result = false;
            break;
        }
        PSID const sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        // Index 0 is the process user, 1 is SYSTEM and 2 is Administrators. seen[k] records each
        // match, so the final check needs all three; an empty list leaves seen all false and
        // returns false.
        const PSID allowed[3] = {reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, system, administrators};
        bool known = false;
        for (int k = 0; k < 3; ++k) {
            if (EqualSid(sid, allowed[k])) {
                seen[k] = known = true;
            }
        }
        result = known;
    }
    // The descriptor owns the memory acl points into, so it is freed only after the loop.
    LocalFree(descriptor);
    return result && seen[0] && seen[1] && seen[2];
}

std::string ownerAndAccess(const std::string& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_INFORMATION const what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS) {
        return std::string();
    }
    LPSTR text = nullptr;
    std::string result;
    // Passing the same flags limits the text to the owner and access list parts; if the conversion
    // fails, the result stays empty.
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, what, &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

bool giveToAnotherOwner(const std::string&)
{
    return false;
}

bool failStreamAfter(const std::string&, std::size_t)
{
    return false;
}

bool unsetEnvironment(const std::string& name)
{
    // A null value deletes the variable instead of setting it to an empty string.
    return SetEnvironmentVariableA(name.c_str(), nullptr) != 0;
}

} // namespace qv::win32::testing
