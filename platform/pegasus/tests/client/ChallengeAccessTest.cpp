// Windows form: which owners and access lists make a challenge file or a folder on its path one
// that only administrators or the calling user could have made or changed. Wine keeps no access
// list of a file's own, so the lists are built here in memory and judged as the client judges
// those it reads from a file.
#if defined(_WIN32)

#include "../../src/LocalAuthentication.h"

#include <qv/win32_security.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Pegasus {
namespace {

// A SID from its text, "user" for the calling user.
std::vector<unsigned char> sid(const std::string& text)
{
    if (text == "user") {
        HANDLE token = nullptr;
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> info(size);
        EXPECT_TRUE(GetTokenInformation(token, TokenUser, info.data(), size, &size));
        CloseHandle(token);
        PSID const user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
        const auto* const bytes = static_cast<const unsigned char*>(user);
        return std::vector<unsigned char>(bytes, bytes + GetLengthSid(user));
    }
    PSID made = nullptr;
    EXPECT_TRUE(ConvertStringSidToSidA(text.c_str(), &made)) << text;
    const auto* const bytes = static_cast<const unsigned char*>(made);
    std::vector<unsigned char> out(bytes, bytes + GetLengthSid(made));
    LocalFree(made);
    return out;
}

struct Entry {
    bool allow;
    BYTE flags; // inheritance flags
    DWORD rights;
    const char* account;
};

struct AccessCase {
    const char* name;
    const char* owner;
    bool noList; // no access list at all
    std::vector<Entry> entries;
    bool fileTrusted;
    bool folderTrusted;
};

class ChallengeAccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(ChallengeAccessTest, IsJudged)
{
    const AccessCase& c = GetParam();
    std::vector<unsigned char> owner = sid(c.owner);
    std::vector<unsigned char> list(4096);
    ACL* const acl = reinterpret_cast<ACL*>(list.data());
    ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION));
    for (const Entry& e : c.entries) {
        std::vector<unsigned char> account = sid(e.account);
        if (e.allow) {
            ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, e.flags, e.rights, account.data()));
        } else {
            ASSERT_TRUE(AddAccessDeniedAceEx(acl, ACL_REVISION, e.flags, e.rights, account.data()));
        }
    }
    const void* const dacl = c.noList ? nullptr : acl;
    EXPECT_EQ(localauth::accessTrusted(owner.data(), dacl, false), c.fileTrusted) << "as a file";
    EXPECT_EQ(localauth::accessTrusted(owner.data(), dacl, true), c.folderTrusted) << "as a folder";
}

const char* const administrators = "S-1-5-32-544";
const char* const localSystem = "S-1-5-18";
const char* const users = "S-1-5-32-545";
const char* const authenticatedUsers = "S-1-5-11";
const char* const everyone = "S-1-1-0";
const char* const anotherUser = "S-1-5-21-1004336348-1177238915-682003330-1001";
const char* const trustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const char* const creatorOwner = "S-1-3-0";

const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
const DWORD fullControl = 0x1F01FF;
const DWORD modify = 0x1301BF;
const DWORD readAndExecute = 0x1200A9;

// What the CIM server's own making gives: the system's full control, the administrators', and
// the users' reading.
std::vector<Entry> serverMade()
{
    return {{true, inherited, fullControl, localSystem},
            {true, inherited, fullControl, administrators},
            {true, inherited, readAndExecute, users}};
}

std::vector<Entry> serverMadeAnd(const Entry& more)
{
    std::vector<Entry> entries = serverMade();
    entries.push_back(more);
    return entries;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ChallengeAccessTest,
    ::testing::Values(
        AccessCase{"MadeBySystem", localSystem, false, serverMade(), true, true},
        AccessCase{"MadeByTheAdministrators", administrators, false, serverMade(), true, true},
        AccessCase{"MadeByTheUser", "user", false, serverMadeAnd({true, 0, fullControl, "user"}), true, true},
        AccessCase{"OwnedByTheInstallerService", trustedInstaller, false, serverMade(), true, true},
        AccessCase{"OwnedByAnotherUser", anotherUser, false, serverMade(), false, false},
        AccessCase{"OwnedByEveryone", everyone, false, serverMade(), false, false},
        AccessCase{"NoAccessList", localSystem, true, {}, false, false},
        AccessCase{"AnEmptyAccessList", localSystem, false, {}, true, true},
        // As a drive's root lets users add folders: a folder others may only add to is kept.
        AccessCase{"OthersMayAddFolders", localSystem, false,
                   serverMadeAnd({true, 0, FILE_ADD_SUBDIRECTORY, authenticatedUsers}), false, true},
        AccessCase{"OthersMayAddFiles", localSystem, false, serverMadeAnd({true, 0, FILE_ADD_FILE, users}), false,
                   true},
        AccessCase{"OthersMayModify", localSystem, false, serverMadeAnd({true, inherited, modify, authenticatedUsers}),
                   false, false},
        AccessCase{"OthersMayDeleteWhatItHolds", localSystem, false, serverMadeAnd({true, 0, FILE_DELETE_CHILD, users}),
                   false, false},
        AccessCase{"OthersMayDeleteIt", localSystem, false, serverMadeAnd({true, 0, DELETE, everyone}), false, false},
        AccessCase{"OthersMayChangeItsAccess", localSystem, false, serverMadeAnd({true, 0, WRITE_DAC, everyone}), false,
                   false},
        AccessCase{"OthersMayTakeIt", localSystem, false, serverMadeAnd({true, 0, WRITE_OWNER, everyone}), false,
                   false},
        AccessCase{"OthersMayWriteGenerically", localSystem, false, serverMadeAnd({true, 0, GENERIC_WRITE, users}),
                   false, false},
        AccessCase{"AnotherUserHasFullControl", localSystem, false, serverMadeAnd({true, 0, fullControl, anotherUser}),
                   false, false},
        // Entries that only pass on to what is made inside, and refusals, grant nothing here.
        AccessCase{"InheritOnlyGrants", localSystem, false,
                   serverMadeAnd({true, inherited | INHERIT_ONLY_ACE, GENERIC_ALL, creatorOwner}), true, true},
        AccessCase{"ARefusal", localSystem, false, serverMadeAnd({false, 0, fullControl, everyone}), true, true}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Pegasus

#endif
