#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/TestTree.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using RQ::Instrumentation;
using RQ::NodeLexicon::NodeType;
using RQ::NodeLexicon::Properties;

std::string writeFile(const std::string& name, const std::string& text)
{
    std::string const path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void setEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
#endif
}

std::string sourceFile(const std::string& relative)
{
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/platform/instrenvelope/" + relative;
}

TEST(TreeFile, LoadsKindsAndTypedPropertiesByNameOrNumber)
{
    RQ::testing::TestTree tree;
    tree.addTreeFile(writeFile("good.json", R"({"nodes": [
        {"path": "/Root/Bmc/User2", "kind": "BMCUser", "description": "USERID", "status": 1,
         "properties": {"Name": {"string": "USERID"}, "308": {"unsigned": 4}}},
        {"path": "/Root/Smbios/0", "kind": 55,
         "properties": {"DataTable": {"unsigned[]": [0, 4, 255]}, "StringTable": {"string[]": ["a", "b"]}}}]})"));
    Instrumentation cursor;
    cursor.selectNode(NodeType::BMCUser);
    ASSERT_TRUE(cursor);
    unsigned authority = 0;
    EXPECT_TRUE(cursor.getProperty(Properties::Authority, authority));
    EXPECT_EQ(authority, 4u);
    cursor.selectNode(NodeType::SmbiosTable);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor.getNodeDescription(), "");
    EXPECT_EQ(cursor.getNodeStatus(), 1u) << "status defaults to enabled";
    std::vector<unsigned> data;
    std::vector<std::string> strings;
    EXPECT_TRUE(cursor.getProperty(Properties::DataTable, data));
    EXPECT_TRUE(cursor.getProperty(Properties::StringTable, strings));
    EXPECT_EQ(data, (std::vector<unsigned>{0, 4, 255}));
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));
}

struct BadFile {
    const char* name;
    const char* text;
    const char* problem;
};

class BadTreeFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadTreeFile, IsAClearErrorNamingTheFile)
{
    RQ::testing::TestTree tree;
    std::string const path = writeFile(std::string(GetParam().name) + ".json", GetParam().text);
    try {
        tree.addTreeFile(path);
        FAIL() << "accepted";
    } catch (const RQ::TreeSourceError& e) {
        std::string const what = e.what();
        EXPECT_NE(what.find(path), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().problem), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTreeFile,
    ::testing::Values(
        BadFile{"notjson", "{\"nodes\": [", "is not valid JSON"}, BadFile{"empty", "", "is not valid JSON"},
        BadFile{"noNodes", "[]", "\"nodes\" array"},
        BadFile{"noPath", R"({"nodes": [{"kind": 1}]})", "node 0 has no \"path\""},
        BadFile{"badKind", R"({"nodes": [{"path": "/a", "kind": "Toaster"}]})", "unknown kind \"Toaster\""},
        BadFile{"negative", R"({"nodes": [{"path": "/a", "kind": -1}]})", "not an unsigned 32-bit number"},
        BadFile{"tooBig", R"({"nodes": [{"path": "/a", "kind": 1, "status": 4294967296}]})",
                "\"status\" is not an unsigned"},
        BadFile{"badProperty", R"({"nodes": [{"path": "/a", "kind": 1, "properties": {"Colour": {"string": "x"}}}]})",
                "\"Colour\" is not a known property"},
        BadFile{"untyped", R"({"nodes": [{"path": "/a", "kind": 1, "properties": {"Name": "x"}}]})", "one member"},
        BadFile{"wrongType", R"({"nodes": [{"path": "/a", "kind": 1, "properties": {"Name": {"unsigned": "x"}}}]})",
                "(unsigned) is not an unsigned"},
        BadFile{"badElement",
                R"({"nodes": [{"path": "/a", "kind": 1, "properties": {"DataTable": {"unsigned[]": [1, "x"]}}}]})",
                "element 1"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(TreeFile, MissingFileIsAClearError)
{
    RQ::testing::TestTree tree;
    EXPECT_THROW(tree.addTreeFile(::testing::TempDir() + "no-such-tree.json"), RQ::TreeSourceError);
}

// A provider library finds its tree through the environment on first use; a source that fails
// makes every walk fail with the same clear error.
TEST(TreeFile, LoadsFromTheEnvironmentOnFirstUse)
{
    setEnvironment("QV_INSTRUMENTATION_TREE", sourceFile("data/sample-tree.json"));
    setEnvironment("QV_SMBIOS_TABLE", sourceFile("data/sample-server.smbios"));
    RQ::testing::reloadFromEnvironment();
    Instrumentation cursor;
    cursor.selectNode(NodeType::SmbiosTable);
    EXPECT_TRUE(cursor);
    cursor.selectNode(NodeType::BMCUser);
    EXPECT_TRUE(cursor);

    std::string const broken = writeFile("broken.json", "{");
    setEnvironment("QV_INSTRUMENTATION_TREE", broken);
    RQ::testing::reloadFromEnvironment();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cursor.selectNode(NodeType::BMCUser);
            FAIL() << "a broken tree file loads";
        } catch (const RQ::TreeSourceError& e) {
            EXPECT_NE(std::string(e.what()).find(broken), std::string::npos) << e.what();
        }
    }

    // An empty table file is a malformed table, not a machine without structures.
    std::string const empty = writeFile("empty.smbios", "");
    setEnvironment("QV_INSTRUMENTATION_TREE", "");
    setEnvironment("QV_SMBIOS_TABLE", empty);
    RQ::testing::reloadFromEnvironment();
    try {
        cursor.selectNode(NodeType::SmbiosTable);
        FAIL() << "an empty table file loads";
    } catch (const RQ::TreeSourceError& e) {
        std::string const what = e.what();
        EXPECT_NE(what.find("'" + empty + "'"), std::string::npos) << what;
        EXPECT_NE(what.find("holds no structure"), std::string::npos) << what;
    }

    setEnvironment("QV_SMBIOS_TABLE", "none");
    RQ::testing::reloadFromEnvironment();
    cursor.selectNode(NodeType::SmbiosTable);
    EXPECT_FALSE(cursor);
    // The machine's own table, where this process can read one, is a table like any other.
    setEnvironment("QV_SMBIOS_TABLE", "");
    RQ::testing::reloadFromEnvironment();
    EXPECT_NO_THROW(cursor.selectNode(NodeType::SmbiosTable));
    RQ::testing::reloadFromEnvironment();
}

} // namespace

#if !defined(_WIN32)

namespace {

// What is not a regular file, and a file past the bound, is refused at once with a clear error
// for both sources: a FIFO does not hang the load, a link to a device does not fill memory.
TEST(TreeFile, HostileFilesAreRefusedAtOnce)
{
    std::filesystem::path const dir = std::filesystem::path(::testing::TempDir()) / "instrenvelope_hostile";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::mkfifo((dir / "fifo").c_str(), 0600);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::ofstream(dir / "huge").close();
    std::filesystem::resize_file(dir / "huge", 64u * 1024u * 1024u + 1u);
    struct Case {
        const char* file;
        const char* expected;
    };
    for (const Case& c : {Case{"fifo", "not a regular file"}, Case{"zero", "not a regular file"},
                          Case{"huge", "larger than 67108864 bytes"}}) {
        for (bool smbios : {true, false}) {
            SCOPED_TRACE(std::string(c.file) + (smbios ? " as SMBIOS table" : " as tree file"));
            RQ::testing::TestTree tree;
            try {
                if (smbios) {
                    tree.addSmbiosFile((dir / c.file).string());
                } else {
                    tree.addTreeFile((dir / c.file).string());
                }
                ADD_FAILURE() << "loaded";
            } catch (const RQ::TreeSourceError& e) {
                EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            }
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

#endif
