#include "ProviderDir.h"
#include "SetupFixture.h"

#include <qv/win32_setup_testing.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace cimsrvsetup::testing {
namespace {

TEST(SplitListTest, EntriesBetweenSeparators)
{
    struct Case {
        std::wstring text;
        DirList expected;
    };
    const Case cases[] = {
        {L"a;b;c", {L"a", L"b", L"c"}},
        {L"  ;; a dir ; b;", {L"a dir ", L"b"}},
        {L"C:\\x;;; ;D:\\y  ", {L"C:\\x", L"D:\\y  "}},
        {L"", {}},
        {L" ; ;", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitList(c.text), c.expected) << qv::win32::narrow(c.text);
    }
}

class ProviderDirTest : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        qv::win32::testing::removeMachineValue(kAgentRootKey, kAgentRootValue);
    }
    void TearDown() override
    {
        qv::win32::testing::removeMachineValue(kAgentRootKey, kAgentRootValue);
        SetupFixture::TearDown();
    }

    fs::path sharedFile() const { return scratch() / "common" / "qvo" / "zul" / "cimom" / "data" / "wmia.properties"; }

    static void setRoot(const std::wstring& value)
    {
        ASSERT_TRUE(qv::win32::testing::setMachineValue(kAgentRootKey, kAgentRootValue, value));
    }

    // The providerDir line of the shared file after the update.
    std::string providerDirLine() const
    {
        std::string const text = readFile(sharedFile());
        std::size_t const at = text.find("providerDir");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    }
};

struct UpdateCase {
    const char* name;
    const char* root; // registry value Root; nullptr: none
    std::string before;
    std::string after; // P stands for the ProgramFiles folder
};

class ProviderDirUpdateTest : public ProviderDirTest, public ::testing::WithParamInterface<UpdateCase> {};

const UpdateCase kUpdateCases[] = {
    {"old_entry_replaced", "D:\\Agent",
     "# shared\nport=5989\nproviderDir=C:\\first; C:\\Program Files\\QVO\\HELMAR\\Cimom\\Bin; C:\\third\n",
     "providerDir=C:\\first;D:\\Agent\\cimom\\bin;C:\\third"},
    {"root_with_backslash", "D:\\Agent\\", "providerDir=x\\qvo\\helmar\\cimom\\bin\\sub\n",
     "providerDir=D:\\Agent\\cimom\\bin"},
    {"only_first_of_two_replaced", "D:\\Agent", "providerDir=a\\qvo\\helmar\\cimom\\bin;b\\QVO\\Helmar\\cimom\\bin\n",
     "providerDir=D:\\Agent\\cimom\\bin;b\\QVO\\Helmar\\cimom\\bin"},
    {"nothing_to_replace_separators_cleaned", "D:\\Agent", "providerDir= ;a; ;b\n", "providerDir=a;b"},
    {"no_registry_root", nullptr, "providerDir=c:\\qvo\\helmar\\cimom\\bin\n",
     "providerDir=P\\QVO\\Helmar\\cimom\\bin"},
    {"empty_registry_root", "", "providerDir=c:\\qvo\\helmar\\cimom\\bin\n", "providerDir=P\\QVO\\Helmar\\cimom\\bin"},
};

TEST_P(ProviderDirUpdateTest, WritesTheListBack)
{
    const UpdateCase& c = GetParam();
    if (c.root != nullptr) {
        setRoot(qv::win32::widen(c.root));
    }
    writeFile(sharedFile(), c.before);
    EXPECT_TRUE(UpdateProviderDir());
    std::string expected = c.after;
    std::size_t const p = expected.find("=P");
    if (p != std::string::npos) {
        expected.replace(p + 1, 1, nativeString(scratch() / "programs"));
    }
    EXPECT_EQ(providerDirLine(), expected);
    // The other lines stay.
    if (c.before.find("port=5989") != std::string::npos) {
        EXPECT_TRUE(containsInOrder(readFile(sharedFile()), {"# shared\n", "port=5989\n", "providerDir="}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProviderDirUpdateTest, ::testing::ValuesIn(kUpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// Without a providerDir value, the directory of the running program is written.
TEST_F(ProviderDirTest, MissingValueBecomesTheProgramDirectory)
{
    for (const std::string& before : {std::string("port=5989\n"), std::string("providerDir=\n")}) {
        writeFile(sharedFile(), before);
        EXPECT_TRUE(UpdateProviderDir());
        fs::path const program(qv::win32::moduleFileName());
        std::string const directory = nativeString(program.parent_path());
        std::string const line = providerDirLine();
        EXPECT_EQ(line.substr(0, line.size() - 1), "providerDir=" + directory) << before;
        EXPECT_TRUE(line.back() == '\\' || line.back() == '/') << line;
    }
}

// A root with a line break would add a line of its own to the server's file: nothing is written.
TEST_F(ProviderDirTest, LineBreakInTheRootWritesNothing)
{
    setRoot(L"D:\\Agent\nsslBackwardCompatibility=true");
    std::string const before = "port=5989\nproviderDir=c:\\qvo\\helmar\\cimom\\bin\n";
    writeFile(sharedFile(), before);
    EXPECT_FALSE(UpdateProviderDir());
    EXPECT_EQ(readFile(sharedFile()), before);
}

// The server's file is shared: the update changes the one line and keeps every other byte (CR LF
// line ends, Latin-1 bytes, no line end at the end).
TEST_F(ProviderDirTest, UpdateChangesTheOneLine)
{
    setRoot(L"D:\\Agent");
    writeFile(sharedFile(),
              "# Gr\xFC\xDF\xE9 \r\nport = 5989\r\n\r\n  providerDir = c:\\QVO\\Helmar\\cimom\\bin ; e:\\x\r\n"
              "name=\xE9t\xE9\nlast=1");
    EXPECT_TRUE(UpdateProviderDir());
    EXPECT_EQ(readBytes(sharedFile()),
              "# Gr\xFC\xDF\xE9 \r\nport = 5989\r\n\r\nproviderDir=D:\\Agent\\cimom\\bin;e:\\x\r\n"
              "name=\xE9t\xE9\nlast=1");
}

// The file keeps its owner and its access (Linux: owner, group and mode; Windows: the access list).
TEST_F(ProviderDirTest, UpdateKeepsOwnerAndAccess)
{
    setRoot(L"D:\\Agent");
    writeFile(sharedFile(), "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    std::string const path = nativeString(sharedFile());
    qv::win32::ErrorCode error = 0;
    ASSERT_TRUE(qv::win32::restrictToOwnerAndAdministrators(path, false, error));
    qv::win32::testing::giveToAnotherOwner(path);
    std::string const access = qv::win32::testing::ownerAndAccess(path);
    // The fixture's owner and access differ from those of a file made anew.
    writeFile(scratch() / "fresh", "x");
    if (access == qv::win32::testing::ownerAndAccess(nativeString(scratch() / "fresh"))) {
        GTEST_SKIP() << "this system keeps no owner or access list of a file's own: " << access;
    }
    EXPECT_TRUE(UpdateProviderDir());
    EXPECT_EQ(readFile(sharedFile()), "providerDir=D:\\Agent\\cimom\\bin\n");
    EXPECT_EQ(qv::win32::testing::ownerAndAccess(path), access);
}

// A file without the key gets a line that ends as the file's lines do.
TEST_F(ProviderDirTest, AddedLineEndsAsTheFileLinesDo)
{
    setRoot(L"D:\\Agent");
    writeFile(sharedFile(), "port=5989\r\nlast=1");
    EXPECT_TRUE(UpdateProviderDir());
    std::string const text = readBytes(sharedFile());
    EXPECT_EQ(text.substr(0, 19), "port=5989\r\nlast=1\r\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n', 19), text.size() - 1) << text;
}

#if defined(_WIN32)

// The Windows form does not follow a link in the shared file's place: it stays a link, and
// nothing is written.
TEST_F(ProviderDirTest, LinkIsKept)
{
    setRoot(L"D:\\Agent");
    std::string const target = "providerDir=c:\\qvo\\helmar\\cimom\\bin\n";
    writeFile(scratch() / "elsewhere.properties", target);
    fs::create_directories(sharedFile().parent_path());
    std::error_code linked;
    fs::create_symlink(scratch() / "elsewhere.properties", sharedFile(), linked);
    if (linked) {
        GTEST_SKIP() << "no links here: " << linked.message();
    }
    EXPECT_FALSE(UpdateProviderDir());
    EXPECT_TRUE(fs::is_symlink(sharedFile()));
    EXPECT_EQ(readBytes(scratch() / "elsewhere.properties"), target);
}

#endif

TEST_F(ProviderDirTest, UnwritableFileGivesFalse)
{
    // The shared file's folder does not exist.
    EXPECT_FALSE(UpdateProviderDir());
    EXPECT_FALSE(fs::exists(sharedFile()));
}

#if !defined(_WIN32)

// What is not a regular file at the shared file's name is not read (a FIFO would wait for a
// writer for ever): nothing is written and the update gives false at once.
TEST_F(ProviderDirTest, FifoAsThePropertyFileGivesFalse)
{
    setRoot(L"D:\\Agent");
    fs::create_directories(sharedFile().parent_path());
    ASSERT_EQ(::mkfifo(sharedFile().c_str(), 0600), 0);
    EXPECT_FALSE(UpdateProviderDir());
    EXPECT_TRUE(fs::is_fifo(sharedFile()));
}

// An administrator may keep the shared file as a link (into a folder of managed configuration,
// say): the file at the end of the links is updated in its own folder, and the links stay as they
// were.
TEST_F(ProviderDirTest, LinkedFileIsUpdatedAndTheLinksStay)
{
    setRoot(L"D:\\Agent");
    fs::path const managed = scratch() / "managed";
    fs::path const target = managed / "conf" / "wmia.properties";
    std::string const before = "# managed\r\nport=5989\r\nproviderDir=c:\\qvo\\helmar\\cimom\\bin\r\nlast=\xE9";
    writeFile(target, before);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The shared name -> managed/wmia.link (absolute) -> conf/wmia.properties (relative to managed).
    fs::create_directories(sharedFile().parent_path());
    fs::create_symlink(managed / "wmia.link", sharedFile());
    fs::create_symlink(fs::path("conf") / "wmia.properties", managed / "wmia.link");

    EXPECT_TRUE(UpdateProviderDir());
    EXPECT_EQ(fs::read_symlink(sharedFile()), managed / "wmia.link");
    EXPECT_EQ(fs::read_symlink(managed / "wmia.link"), fs::path("conf") / "wmia.properties");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(readBytes(target), "# managed\r\nport=5989\r\nproviderDir=D:\\Agent\\cimom\\bin\r\nlast=\xE9");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing is left beside the target, nor beside the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(sharedFile().parent_path()), fs::directory_iterator()), 1);
}

struct BrokenLinkCase {
    const char* name;
    const char* points_to; // under the scratch folder; "<shared>" is the shared file's own name
    int error;             // in the log line: 2 names nothing, 40 a loop, 5 not a regular file, 0 other
};

class BrokenLinkTest : public ProviderDirTest, public ::testing::WithParamInterface<BrokenLinkCase> {};

const BrokenLinkCase kBrokenLinkCases[] = {
    {"dangling", "managed/missing.properties", 2},
    {"dangling_at_the_end_of_a_chain", "managed/hop", 2},
    {"loop", "managed/loop", 40},
    {"folder", "managed", 5},
    {"fifo", "managed/fifo", 5},
    // A Latin-1 name cannot pass as UTF-8 text: it would name another file.
    {"end_not_named_in_utf8", "managed/\xE9t\xE9.properties", 0},
};

// A link that ends in no regular file is refused: false, one line in the setup log, nothing
// written anywhere.
TEST_P(BrokenLinkTest, IsRefusedAndNothingIsWritten)
{
    const BrokenLinkCase& c = GetParam();
    setRoot(L"D:\\Agent");
    fs::path const managed = scratch() / "managed";
    fs::create_directories(managed);
    fs::create_symlink(managed / "missing.properties", managed / "hop");
    fs::create_symlink(sharedFile(), managed / "loop");
    ASSERT_EQ(::mkfifo((managed / "fifo").c_str(), 0600), 0);
    writeFile(managed / "\xE9t\xE9.properties", "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    fs::create_directories(sharedFile().parent_path());
    fs::create_symlink(scratch() / c.points_to, sharedFile());
    fs::create_directories(rootPath() / "log");
    OpenLogFile(root(), "log\\test.log");

    EXPECT_FALSE(UpdateProviderDir());
    CloseLogFile();
    EXPECT_EQ(readFile(rootPath() / "log" / "test.log"),
              "The link " + nativeString(scratch() / "common") + "\\qvo\\zul\\cimom\\data\\wmia.properties" +
                  " names no regular file (" + std::to_string(c.error) + ")\n");
    EXPECT_EQ(fs::read_symlink(sharedFile()), scratch() / c.points_to);
    EXPECT_FALSE(fs::exists(fs::symlink_status(managed / "missing.properties")));
    EXPECT_EQ(std::distance(fs::directory_iterator(managed), fs::directory_iterator()), 4);
    EXPECT_EQ(readBytes(managed / "\xE9t\xE9.properties"), "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(sharedFile().parent_path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLinkTest, ::testing::ValuesIn(kBrokenLinkCases),
                         [](const ::testing::TestParamInfo<BrokenLinkCase>& info) {
                             return std::string(info.param.name);
                         });

// The new file is made under a name nothing had: a link planted at "<file>.new" is not followed
// (the file it names keeps its bytes), and a file left there by an earlier run is not reused.
TEST_F(ProviderDirTest, TemporaryNameTakenIsNotFollowed)
{
    setRoot(L"D:\\Agent");
    fs::path const planted = sharedFile().string() + ".new";
    fs::path const victim = scratch() / "victim";
    for (bool link : {true, false}) {
        writeFile(sharedFile(), "providerDir=c:\\qvo\\helmar\\cimom\\bin\n");
        writeFile(victim, "keep me\n");
        fs::remove(planted);
        if (link) {
            fs::create_symlink(victim, planted);
        } else {
            writeFile(planted, "left over\n");
        }
        EXPECT_TRUE(UpdateProviderDir()) << link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sharedFile()))) << link;
        EXPECT_EQ(readBytes(sharedFile()), "providerDir=D:\\Agent\\cimom\\bin\n") << link;
        EXPECT_EQ(readBytes(victim), "keep me\n") << link;
        EXPECT_EQ(fs::is_symlink(planted), link);
        EXPECT_EQ(readBytes(planted), link ? "keep me\n" : "left over\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(sharedFile().parent_path()), fs::directory_iterator()), 2)
            << link;
    }
}

#endif

// The shared property file is read whole up to 1 MiB: a file of exactly 1048576 bytes is updated,
// one byte more is not read and nothing is written.
TEST_F(ProviderDirTest, PropertyFileIsReadUpTo1MiB)
{
    setRoot(L"D:\\Agent");
    fs::create_directories(sharedFile().parent_path());
    for (std::size_t size : {std::size_t(1048576), std::size_t(1048577)}) {
        SCOPED_TRACE(size);
        std::string const head = "providerDir=c:\\qvo\\helmar\\cimom\\bin\n#";
        std::string const before = head + std::string(size - head.size() - 1, 'x') + "\n";
        writeFile(sharedFile(), before);
        EXPECT_EQ(UpdateProviderDir(), size == 1048576);
        if (size == 1048576) {
            EXPECT_EQ(providerDirLine(), "providerDir=D:\\Agent\\cimom\\bin");
        } else {
            EXPECT_EQ(readBytes(sharedFile()), before);
        }
    }
}

} // namespace
} // namespace cimsrvsetup::testing
