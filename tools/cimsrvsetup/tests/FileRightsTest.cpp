// The files the setup rewrites (the shared property file, the certificate details template) as
// other users and crashed runs leave them: their owner, group and mode under any umask, the new
// files that replace them, and the order in which a replacement is made durable.
#include "ProviderDir.h"
#include "SetupFixture.h"
#include "TemplateFile.h"

#include <qv/testing/ReplaceFile.h>
#include <qv/testing/Umask.h>
#include <qv/win32_setup_testing.h>

#include <iterator>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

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

    // The template or the shared property file, as it stands before the run.
    fs::path writeOriginal(bool isTemplate) const
    {
        fs::path const file = isTemplate ? templateFile() : sharedFile();
        writeFile(file, isTemplate ? "cn=%HelmarAgentServerName%\n" : "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
        return file;
    }
    // Expands the template or updates the shared property file.
    bool rewrite(bool isTemplate) const
    {
        return isTemplate ? ExpandTemplateFile(root(), "cimom\\bin\\wmisrv_certdetails.txt", "srv01")
                          : UpdateProviderDir();
    }
    static std::string rewritten(bool isTemplate)
    {
        return isTemplate ? "cn=srv01\n" : "providerDir=D:\\Agent\\cimom\\bin\n";
    }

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

using qv::testing::kUmasks;
using qv::testing::ScopedUmask;
using qv::testing::umaskName;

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

class RightsBeforeAnyByteTest : public FileRightsTest,
                                public ::testing::WithParamInterface<std::tuple<RightsCase, mode_t>> {};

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
    // Set-user-ID, set-group-ID and sticky bits stay, also where a change of owner clears them.
    {"property_file_own_set_user_id_04700", false, -1, -1, 04700},
    {"property_file_other_owner_set_user_and_group_id_06750", false, 12345, 23456, 06750},
    {"template_other_group_set_group_id_02640", true, -1, 23456, 02640},
    {"template_own_sticky_01644", true, -1, -1, 01644},
};

// The new file has the old one's owner, group and mode before any byte goes in (a look at it,
// empty, as soon as it is made), and the file keeps them once replaced, whatever the umask.
TEST_P(RightsBeforeAnyByteTest, NewFileHasTheRightsBeforeAnyByte)
{
    const RightsCase& c = std::get<0>(GetParam());
    if ((c.owner >= 0 || c.group >= 0 || c.folderGroup >= 0) && ::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    }
    fs::path const file = writeOriginal(c.templateFile);
    const Rights wanted = {c.owner >= 0 ? static_cast<uid_t>(c.owner) : ::geteuid(),
                           c.group >= 0 ? static_cast<gid_t>(c.group) : ::getegid(), c.mode};
    ASSERT_EQ(::chown(file.c_str(), wanted.owner, wanted.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), wanted.mode), 0);
    ASSERT_EQ(rightsOf(file), wanted);
    if (c.folderGroup >= 0) {
        fs::path const folder = file.parent_path();
        ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(c.folderGroup)), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    }

    std::vector<std::pair<Rights, off_t>> seen;
    qv::testing::ReplacementHook hook;
    hook.created = [&](const qv::FilePath& temporary) {
        off_t size = -1;
        Rights const rights = rightsOf(temporary, &size);
        seen.emplace_back(rights, size);
        return true;
    };
    qv::testing::setReplacementHook(hook);
    {
        const ScopedUmask mask(std::get<1>(GetParam()));
        EXPECT_TRUE(rewrite(c.templateFile));
    }

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, wanted);
    EXPECT_EQ(seen[0].second, 0) << "bytes were written before the rights were set";
    EXPECT_EQ(rightsOf(file), wanted);
    EXPECT_EQ(readFile(file), rewritten(c.templateFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, RightsBeforeAnyByteTest,
                         ::testing::Combine(::testing::ValuesIn(kRightsCases), ::testing::ValuesIn(kUmasks)),
                         [](const ::testing::TestParamInfo<std::tuple<RightsCase, mode_t>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    umaskName(std::get<1>(info.param));
                         });

class NewPropertyFileTest : public FileRightsTest, public ::testing::WithParamInterface<mode_t> {};

// A property file that is not there yet is made readable by everyone, less the umask.
TEST_P(NewPropertyFileTest, TakesItsModeFromTheUmask)
{
    fs::create_directories(sharedFile().parent_path());
    {
        const ScopedUmask mask(GetParam());
        EXPECT_TRUE(UpdateProviderDir());
    }
    const mode_t expected = GetParam() == 0 ? 0666 : GetParam() == 022 ? 0644 : 0600;
    EXPECT_EQ(rightsOf(sharedFile()), (Rights{::geteuid(), ::getegid(), expected}));
    // With no file to read, the list is the program's folder.
    EXPECT_EQ(readFile(sharedFile()).rfind("providerDir=", 0), 0u) << readFile(sharedFile());
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewPropertyFileTest, ::testing::ValuesIn(kUmasks),
                         [](const ::testing::TestParamInfo<mode_t>& info) { return umaskName(info.param); });

#endif

// The two files the setup replaces.
struct ReplacedFile {
    const char* name;
    bool isTemplate;
};

void PrintTo(const ReplacedFile& f, std::ostream* out)
{
    *out << f.name;
}

const ReplacedFile kReplacedFiles[] = {{"PropertyFile", false}, {"Template", true}};

class ReplacedFileTest : public FileRightsTest, public ::testing::WithParamInterface<ReplacedFile> {
protected:
    fs::path file() const { return GetParam().isTemplate ? templateFile() : sharedFile(); }
};

// The new file is flushed to disk before it takes the old one's name, and its folder after, so
// that a power loss leaves the old contents or the new ones.
TEST_P(ReplacedFileTest, IsMadeDurableBeforeAndAfterTheRename)
{
    fs::path const original = writeOriginal(GetParam().isTemplate);
    qv::FilePath temporary;
    std::vector<std::pair<qv::testing::DurableStep, qv::FilePath>> steps;
    qv::testing::ReplacementHook hook;
    hook.created = [&](const qv::FilePath& made) {
        temporary = made;
        return true;
    };
    hook.durable = [&](qv::testing::DurableStep step, const qv::FilePath& path) { steps.emplace_back(step, path); };
    qv::testing::setReplacementHook(hook);
    EXPECT_TRUE(rewrite(GetParam().isTemplate));

    ASSERT_FALSE(temporary.empty());
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], std::make_pair(qv::testing::DurableStep::FlushNewFile, temporary));
    EXPECT_EQ(steps[1], std::make_pair(qv::testing::DurableStep::Rename, temporary));
    EXPECT_EQ(steps[2].first, qv::testing::DurableStep::FlushFolder);
    // The folder as the file's path spells it, whichever separators that uses.
    EXPECT_EQ(fs::path(steps[2].second).lexically_normal(), (original.parent_path() / "").lexically_normal());
    EXPECT_EQ(readFile(original), rewritten(GetParam().isTemplate));
}

// Runs that died mid-update left new files behind, more than any fixed list of names holds: the
// update still goes through, removes those of its own making, and keeps every file that is not
// one of its own temporary files, however close its name.
TEST_P(ReplacedFileTest, LeftoversNeitherBlockNorOutliveTheUpdate)
{
    writeOriginal(GetParam().isTemplate);
    fs::path const folder = file().parent_path();
    std::string const stem = file().filename().string();
    std::vector<std::string> ours;
    for (const char* tail : {"a1B2c3", "000000", "zzzzzz", "ZZZZZZ", "Q9q9Q9"}) {
        for (int i = 0; i < 4; ++i) {
            ours.push_back(stem + ".~new." + tail[0] + std::to_string(i) + std::string(tail).substr(2));
        }
    }
    // Another file's name of the same length, its last or first letter changed.
    std::string lastChanged = stem;
    lastChanged.back() = 'z';
    std::string firstChanged = stem;
    firstChanged.front() = 'x';
    std::vector<std::string> others = {
        // The names of an earlier form, sixteen of them: not provably ours, so they stay.
        stem + ".new",
        // Another file's temporary file of the same name length.
        lastChanged + ".~new.a1B2c3",
        firstChanged + ".~new.a1B2c3",
        // One character away from the form.
        stem + ".~new.a1B2c",
        stem + ".~new.a1B2c3d",
        stem + ".~new.a1B2c-",
        stem + ".~nev.a1B2c3",
        stem + "-~new.a1B2c3",
        stem.substr(0, stem.size() - 1) + ".~new.a1B2c3",
        stem + ".~new_a1B2c3",
    };
    for (int i = 1; i < 16; ++i) {
        others.push_back(stem + ".new" + std::to_string(i));
    }
    for (const std::string& name : ours) {
        writeFile(folder / name, "half a new file");
    }
    for (const std::string& name : others) {
        writeFile(folder / name, "someone else's");
    }
    fs::create_directories(rootPath() / "log");
    OpenLogFile(root(), "log\\test.log");
    EXPECT_TRUE(rewrite(GetParam().isTemplate));
    CloseLogFile();

    EXPECT_EQ(readFile(rootPath() / "log" / "test.log"), "");
    EXPECT_EQ(readFile(file()), rewritten(GetParam().isTemplate));
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert(stem);
    EXPECT_EQ(namesIn(folder), expected);
    for (const std::string& name : others) {
        EXPECT_EQ(readFile(folder / name), "someone else's") << name;
    }
}

#if !defined(_WIN32)

// A link of the temporary form is removed itself: the file it names is not touched.
TEST_P(ReplacedFileTest, LeftoverLinkIsRemovedNotFollowed)
{
    writeOriginal(GetParam().isTemplate);
    writeFile(scratch() / "victim", "keep me\n");
    fs::create_symlink(scratch() / "victim", file().string() + ".~new.a1B2c3");
    EXPECT_TRUE(rewrite(GetParam().isTemplate));
    EXPECT_EQ(readFile(scratch() / "victim"), "keep me\n");
    EXPECT_EQ(namesIn(file().parent_path()), std::set<std::string>{file().filename().string()});
}

#endif

INSTANTIATE_TEST_SUITE_P(Files, ReplacedFileTest, ::testing::ValuesIn(kReplacedFiles),
                         [](const ::testing::TestParamInfo<ReplacedFile>& info) { return std::string(info.param.name); });

} // namespace
} // namespace cimsrvsetup::testing
