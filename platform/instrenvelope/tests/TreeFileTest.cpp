/*
 * Tests the loading of trees from JSON tree files and SMBIOS table files. It covers kinds and
 * typed properties given by name or number, a TreeSourceError naming the file and the problem for
 * each malformed input, and loading through environment settings on first use. It also covers the
 * refusal of non-regular and oversized files, links followed to their end, and the 64 MiB read
 * bound. Each test writes its inputs under the gtest temporary directory and loads them into a
 * TestTree. It then walks them with an Instrumentation cursor, which tests true after selectNode
 * finds a node.
 */
#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/SmbiosWriter.h>
#include <instrenvelope/TestTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    // TempDir() ends in a path separator, so the name is appended directly; the same name from two
    // tests refers to the same file.
    std::string const path = ::testing::TempDir() + name;
    // The unnamed stream is flushed and closed at the end of this statement, so the whole text is
    // on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// An empty value removes the setting on both platforms: _putenv_s removes a variable set to an
// empty string, and elsewhere unsetenv is called explicitly.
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
    // Without QV_SOURCE_DIR the sample data is looked up relative to the current directory.
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/platform/instrenvelope/" + relative;
}

TEST(TreeFile, LoadsKindsAndTypedPropertiesByNameOrNumber)
{
    RQ::testing::TestTree tree;
    // The first node gives its kind and one property by name and another property by number. The
    // second node gives its kind by number and has no description or status.
    tree.addTreeFile(writeFile("good.json", R"({"nodes": [
        {"path": "/Root/Bmc/User2", "kind": "BMCUser", "description": "USERID", "status": 1,
         "properties": {"Name": {"string": "USERID"}, "308": {"unsigned": 4}}},
        {"path": "/Root/Smbios/0", "kind": 55,
         "properties": {"DataTable": {"unsigned[]": [0, 4, 255]}, "StringTable": {"string[]": ["a", "b"]}}}]})"));
    Instrumentation cursor;
    cursor.selectNode(NodeType::BMCUser);
    ASSERT_TRUE(cursor);
    unsigned authority = 0;
    // The value 4 was stored under the numeric key "308", so reading it back as Authority shows
    // that the number and the name reach the same property.
    EXPECT_TRUE(cursor.getProperty(Properties::Authority, authority));
    EXPECT_EQ(authority, 4u);
    cursor.selectNode(NodeType::SmbiosTable);
    ASSERT_TRUE(cursor);
    // The second node sets no description, so the description reads back empty.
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

// The message must hold both the file's path and the problem text. Any exception other than
// TreeSourceError escapes the test and fails it.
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

// The custom name generator makes each case's name its test name, so every name must be unique and
// a valid identifier.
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
    // A path that does not exist throws the same error type as a malformed file.
    EXPECT_THROW(tree.addTreeFile(::testing::TempDir() + "no-such-tree.json"), RQ::TreeSourceError);
}

// A provider library finds its tree through the environment on first use; a source that fails
// makes every walk fail with the same clear error.
TEST(TreeFile, LoadsFromTheEnvironmentOnFirstUse)
{
    // Both settings point at the shipped samples; reloadFromEnvironment makes the next walk read
    // them afresh.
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
    // A second attempt checks that a failed load is reported again on a later walk, not only on
    // the first one.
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
    // Removing the tree setting leaves the SMBIOS table as the only source under test.
    setEnvironment("QV_INSTRUMENTATION_TREE", "");
    setEnvironment("QV_SMBIOS_TABLE", empty);
    RQ::testing::reloadFromEnvironment();
    try {
        cursor.selectNode(NodeType::SmbiosTable);
        FAIL() << "an empty table file loads";
    } catch (const RQ::TreeSourceError& e) {
        std::string const what = e.what();
        // The path appears in single quotes in the message.
        EXPECT_NE(what.find("'" + empty + "'"), std::string::npos) << what;
        EXPECT_NE(what.find("holds no structure"), std::string::npos) << what;
    }

    // "none" means no table at all: the walk finds no SmbiosTable node and does not throw.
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
    // /dev/zero is a character device, so following the link leads to a file that is not regular.
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::ofstream(dir / "huge").close();
    // The file is one byte past 64 MiB (67108865 bytes). Resizing leaves a hole, so no data is
    // written.
    std::filesystem::resize_file(dir / "huge", 64u * 1024u * 1024u + 1u);
    struct Case {
        const char* file;
        const char* expected;
    };
    for (const Case& c : {Case{"fifo", "not a regular file"}, Case{"zero", "not a regular file"},
                          Case{"huge", "larger than 67108864 bytes"}}) {
        // Each hostile file is offered both as an SMBIOS table and as a tree file, with the
        // expected message the same for both.
        for (bool smbios : {true, false}) {
            SCOPED_TRACE(std::string(c.file) + (smbios ? " as SMBIOS table" : " as tree file"));
            // A fresh tree for each attempt keeps one failed load from affecting the next.
            RQ::testing::TestTree tree;
            try {
                if (smbios) {
                    tree.addSmbiosFile((dir / c.file).string());
                } else {
                    tree.addTreeFile((dir / c.file).string());
                }
                // ADD_FAILURE, unlike FAIL, does not return from the test, so the remaining cases
                // still run and the directory is still removed.
                ADD_FAILURE() << "loaded";
            } catch (const RQ::TreeSourceError& e) {
                EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// A source is the file its setting names: a link there, or a chain of links, is followed to a
// regular file, which loads; a link to a FIFO is refused at once, and a link to nothing or a loop
// of links cannot be opened.
struct LinkedSource {
    const char* name;
    const char* target; // what the link at the setting's name leads to
    const char* error;  // after "<source> '<path>': "; empty when the source loads
};

class SourceThroughALink : public ::testing::TestWithParam<LinkedSource> {};

TEST_P(SourceThroughALink, IsTheFileAtItsEnd)
{
    const LinkedSource& c = GetParam();
    std::filesystem::path const dir = std::filesystem::path(::testing::TempDir()) / "instrenvelope_links";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // A minimal table with one structure and an end-of-table marker, enough for the walk to
        // find a SmbiosTable node.
        RQ::testing::SmbiosWriter table;
        table.add(0, 0x0000, {1, 2, 0x00, 0xE8, 3}, {"Vendor", "1.0", "01/01/2026"});
        table.endOfTable(0x0001);
        std::ofstream(dir / "table.smbios", std::ios::binary)
            .write(reinterpret_cast<const char*>(table.table().data()),
                   static_cast<std::streamsize>(table.table().size()));
        std::ofstream(dir / "tree.json", std::ios::binary)
            << R"({"nodes": [{"path": "/Root/Bmc/User2", "kind": "BMCUser"}]})";
    }
    ::mkfifo((dir / "fifo").c_str(), 0600);
    // Two links that point at each other: resolving either one never reaches a file.
    std::filesystem::create_symlink("loop-b", dir / "loop-a");
    std::filesystem::create_symlink("loop-a", dir / "loop-b");
    for (bool smbios : {true, false}) {
        SCOPED_TRACE(smbios ? "SMBIOS table" : "tree file");
        // "source" means the valid file for the kind being loaded. Any other target is used as the
        // link's text, so "nothing" leaves the link dangling.
        std::string const target =
            std::string(c.target) == "source" ? (smbios ? "table.smbios" : "tree.json") : c.target;
        // Clears the links from the previous iteration. Removing a link removes only the link, and
        // a missing path is not an error.
        std::filesystem::remove(dir / "named");
        std::filesystem::remove(dir / "middle");
        if (std::string(c.name) == "AChainOfLinks") {
            // The link targets are relative, so they resolve against the directory the link is in:
            // named leads to middle, which leads to the file.
            std::filesystem::create_symlink(target, dir / "middle");
            std::filesystem::create_symlink("middle", dir / "named");
        } else {
            std::filesystem::create_symlink(target, dir / "named");
        }
        std::string const path = (dir / "named").string();
        // Errors name the path that was given, which is the link, not the file it resolves to.
        std::string const source = std::string(smbios ? "SMBIOS table '" : "tree file '") + path + "': ";
        RQ::testing::TestTree tree;
        try {
            if (smbios) {
                tree.addSmbiosFile(path);
            } else {
                tree.addTreeFile(path);
            }
            // Loading succeeded, which is right only for the cases whose error is empty.
            EXPECT_STREQ(c.error, "") << "loaded";
            Instrumentation cursor;
            cursor.selectNode(smbios ? NodeType::SmbiosTable : NodeType::BMCUser);
            EXPECT_TRUE(cursor);
        } catch (const RQ::TreeSourceError& e) {
            // The whole message must match exactly: the source kind, the quoted path, then the
            // problem.
            EXPECT_EQ(std::string(e.what()), source + c.error);
        }
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Links, SourceThroughALink,
                         ::testing::Values(LinkedSource{"ALinkToTheFile", "source", ""},
                                           LinkedSource{"AChainOfLinks", "source", ""},
                                           LinkedSource{"ALinkToAFifo", "fifo", "not a regular file"},
                                           LinkedSource{"ALinkToNothing", "nothing", "cannot be opened"},
                                           LinkedSource{"ALoopOfLinks", "loop-a", "cannot be opened"}),
                         [](const ::testing::TestParamInfo<LinkedSource>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#endif

namespace {

// Both sources are read whole up to 64 MiB: a file of exactly 67108864 bytes is read, one byte
// more is refused with the bound in the error naming the file. The files are a small source
// followed by zero bytes (a hole, so that the suite stays quick): the SMBIOS table's end-of-table
// structure ends what is read of it, and the JSON reader takes a zero byte for the end of its
// input.
struct SourceBound {
    const char* name;
    bool smbios;
    std::uintmax_t size;
    const char* error; // after "<source> '<path>': "; empty when the file loads
};

class SourceAtItsBound : public ::testing::TestWithParam<SourceBound> {};

TEST_P(SourceAtItsBound, IsReadUpToTheBound)
{
    const SourceBound& c = GetParam();
    std::string const path = ::testing::TempDir() + "instrenvelope_bound_" + c.name;
    {
        // Truncating means a file left over from an earlier run cannot change the size.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (c.smbios) {
            RQ::testing::SmbiosWriter table;
            table.add(0, 0x0000, {1, 2, 0x00, 0xE8, 3}, {"Vendor", "1.0", "01/01/2026"});
            table.endOfTable(0x0001);
            out.write(reinterpret_cast<const char*>(table.table().data()),
                      static_cast<std::streamsize>(table.table().size()));
        } else {
            out << R"({"nodes": [{"path": "/Root/Bmc/User2", "kind": "BMCUser"}]})";
        }
    }
    // Extends the small source with zero bytes up to the case's size, or past it by one byte.
    std::filesystem::resize_file(path, c.size);
    std::string const source = std::string(c.smbios ? "SMBIOS table '" : "tree file '") + path + "': ";
    RQ::testing::TestTree tree;
    try {
        if (c.smbios) {
            tree.addSmbiosFile(path);
        } else {
            tree.addTreeFile(path);
        }
        EXPECT_STREQ(c.error, "") << "loaded";
        Instrumentation cursor;
        cursor.selectNode(c.smbios ? NodeType::SmbiosTable : NodeType::BMCUser);
        EXPECT_TRUE(cursor);
    } catch (const RQ::TreeSourceError& e) {
        // Only the start of the message is compared, since text after the problem is allowed.
        EXPECT_EQ(std::string(e.what()).substr(0, source.size() + std::strlen(c.error)), source + c.error);
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SourceAtItsBound,
    ::testing::Values(SourceBound{"TreeFileOf64MiB", false, 67108864u, ""},
                      SourceBound{"TreeFileOneByteOver", false, 67108865u, "larger than 67108864 bytes"},
                      SourceBound{"SmbiosTableOf64MiB", true, 67108864u, ""},
                      SourceBound{"SmbiosTableOneByteOver", true, 67108865u, "larger than 67108864 bytes"}),
    [](const ::testing::TestParamInfo<SourceBound>& info) { return std::string(info.param.name); });

} // namespace
