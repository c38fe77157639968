// The files the setup rewrites (the shared property file, the certificate details template) as
// other users and crashed runs leave them: their owner, group and mode, and the new files that
// replace them.
#include "ProviderDir.h"
#include "SetupFixture.h"
#include "TemplateFile.h"

#include <qv/testing/ReplaceFile.h>
#include <qv/win32_setup_testing.h>

#include <iterator>
#include <set>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cimsrvsetup::testing {
namespace {

class FileRightsTest : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        ASSERT_TRUE(qv::win32::testing::setMachineValue(kAgentRootKey, kAgentRootValue, L"D:\\Agent"));
    }
    void TearDown() override
    {
        qv::testing::clearReplacementHook();
        qv::win32::testing::removeMachineValue(kAgentRootKey, kAgentRootValue);
        SetupFixture::TearDown();
    }

    fs::path sharedFile() const { return scratch() / "common" / "qvo" / "zul" / "cimom" / "data" / "wmia.properties"; }
    fs::path templateFile() const { return rootPath() / "cimom" / "bin" / "wmisrv_certdetails.txt"; }

    static std::set<std::string> namesIn(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

#if !defined(_WIN32)

// Who a file belongs to and its mode, as the system shows them.
struct Rights {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool operator==(const Rights& o) const { return owner == o.owner && group == o.group && mode == o.mode; }
};

std::ostream& operator<<(std::ostream& out, const Rights& r)
{
    return out << r.owner << ":" << r.group << " mode " << std::oct << r.mode << std::dec;
}

Rights rightsOf(const fs::path& path, off_t* size = nullptr)
{
    struct stat info = {};
    ::lstat(path.c_str(), &info);
    if (size != nullptr) {
        *size = info.st_size;
    }
    return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

struct RightsCase {
    const char* name;
    bool templateFile; // the details template; else the shared property file
    long owner;        // -1: this process's user
    long group;        // -1: this process's group
    mode_t mode;
    long folderGroup = -1; // new files in the folder take this group (set-group-ID folder); -1: none
};

void PrintTo(const RightsCase& c, std::ostream* out)
{
    *out << c.name;
}

class RightsBeforeAnyByteTest : public FileRightsTest, public ::testing::WithParamInterface<RightsCase> {};

const RightsCase kRightsCases[] = {
    {"property_file_own_0600", false, -1, -1, 0600},
    {"property_file_other_owner_and_group_0640", false, 12345, 23456, 0640},
    {"property_file_owner_alone_differs_0604", false, 12345, -1, 0604},
    {"property_file_group_alone_differs_0660", false, -1, 23456, 0660},
    {"property_file_read_only_0400", false, -1, -1, 0400},
    {"template_own_0600", true, -1, -1, 0600},
    {"template_other_owner_and_group_0640", true, 12345, 23456, 0640},
    {"template_owner_alone_differs_0644", true, 12345, -1, 0644},
    {"template_group_alone_differs_0620", true, -1, 23456, 0620},
    // The writer's own owner and group, in a folder whose new files take another group.
    {"property_file_own_group_in_set_group_folder", false, -1, -1, 0640, 34567},
    {"template_own_group_in_set_group_folder", true, -1, -1, 0640, 34567},
};

// The new file has the old one's owner, group and mode before any byte goes in (a look at it,
// empty, as soon as it is made), and the file keeps them once replaced.
TEST_P(RightsBeforeAnyByteTest, NewFileHasTheRightsBeforeAnyByte)
{
    const RightsCase& c = GetParam();
    if ((c.owner >= 0 || c.group >= 0 || c.folderGroup >= 0) && ::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    }
    fs::path const file = c.templateFile ? templateFile() : sharedFile();
    writeFile(file, c.templateFile ? "cn=%HelmarAgentServerName%\n" : "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    const Rights wanted = {c.owner >= 0 ? static_cast<uid_t>(c.owner) : ::geteuid(),
                           c.group >= 0 ? static_cast<gid_t>(c.group) : ::getegid(), c.mode};
    ASSERT_EQ(::chown(file.c_str(), wanted.owner, wanted.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), wanted.mode), 0);
    if (c.folderGroup >= 0) {
        fs::path const folder = file.parent_path();
        ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(c.folderGroup)), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    }
    // A umask that would leave the new file wider or narrower than the old one changes nothing.
    const mode_t umask = ::umask(0);

    std::vector<std::pair<Rights, off_t>> seen;
    qv::testing::ReplacementHook hook;
    hook.created = [&](const qv::FilePath& temporary) {
        off_t size = -1;
        Rights const rights = rightsOf(temporary, &size);
        seen.emplace_back(rights, size);
        return true;
    };
    qv::testing::setReplacementHook(hook);
    if (c.templateFile) {
        EXPECT_TRUE(ExpandTemplateFile(root(), "cimom\\bin\\wmisrv_certdetails.txt", "srv01"));
    } else {
        EXPECT_TRUE(UpdateProviderDir());
    }
    ::umask(umask);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, wanted);
    EXPECT_EQ(seen[0].second, 0) << "bytes were written before the rights were set";
    EXPECT_EQ(rightsOf(file), wanted);
    EXPECT_EQ(readFile(file), c.templateFile ? "cn=srv01\n" : "providerDir=D:\\Agent\\cimom\\bin\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RightsBeforeAnyByteTest, ::testing::ValuesIn(kRightsCases),
                         [](const ::testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.name); });

#endif

// Runs that died mid-update left new files behind, more than any fixed list of names holds: the
// update still goes through, removes those of its own making, and keeps every file that is not
// one of its own temporary files, however close its name.
TEST_F(FileRightsTest, LeftoversNeitherBlockNorOutliveTheUpdate)
{
    writeFile(sharedFile(), "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    fs::path const folder = sharedFile().parent_path();
    std::vector<std::string> ours;
    for (const char* tail : {"a1B2c3", "000000", "zzzzzz", "ZZZZZZ", "Q9q9Q9"}) {
        for (int i = 0; i < 4; ++i) {
            ours.push_back(std::string("wmia.properties.~new.") + tail[0] + std::to_string(i) +
                           std::string(tail).substr(2));
        }
    }
    std::vector<std::string> others = {
        // The names of an earlier form, sixteen of them: not provably ours, so they stay.
        "wmia.properties.new",
        // Another file's temporary file of the same name length.
        "wmia.propertiez.~new.a1B2c3",
        "xmia.properties.~new.a1B2c3",
        // One character away from the form.
        "wmia.properties.~new.a1B2c",
        "wmia.properties.~new.a1B2c3d",
        "wmia.properties.~new.a1B2c-",
        "wmia.properties.~nev.a1B2c3",
        "wmia.properties-~new.a1B2c3",
        "wmia.propertie.~new.a1B2c3",
        "wmia.properties.~new_a1B2c3",
    };
    for (int i = 1; i < 16; ++i) {
        others.push_back("wmia.properties.new" + std::to_string(i));
    }
    for (const std::string& name : ours) {
        writeFile(folder / name, "half a property file");
    }
    for (const std::string& name : others) {
        writeFile(folder / name, "someone else's");
    }
    fs::create_directories(rootPath() / "log");
    OpenLogFile(root(), "log\\test.log");
    EXPECT_TRUE(UpdateProviderDir());
    CloseLogFile();

    EXPECT_EQ(readFile(rootPath() / "log" / "test.log"), "");
    EXPECT_EQ(readFile(sharedFile()), "providerDir=D:\\Agent\\cimom\\bin\n");
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert("wmia.properties");
    EXPECT_EQ(namesIn(folder), expected);
    for (const std::string& name : others) {
        EXPECT_EQ(readFile(folder / name), "someone else's") << name;
    }
}

#if !defined(_WIN32)

// A link of the temporary form is removed itself: the file it names is not touched.
TEST_F(FileRightsTest, LeftoverLinkIsRemovedNotFollowed)
{
    writeFile(sharedFile(), "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    writeFile(scratch() / "victim", "keep me\n");
    fs::create_symlink(scratch() / "victim", sharedFile().string() + ".~new.a1B2c3");
    EXPECT_TRUE(UpdateProviderDir());
    EXPECT_EQ(readFile(scratch() / "victim"), "keep me\n");
    EXPECT_EQ(namesIn(sharedFile().parent_path()), std::set<std::string>{"wmia.properties"});
}

#endif

} // namespace
} // namespace cimsrvsetup::testing
