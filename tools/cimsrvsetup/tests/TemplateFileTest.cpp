#include "SetupFixture.h"
#include "TemplateFile.h"

#include <qv/testing/ReplaceFile.h>

#include <algorithm>
#include <utility>

namespace cimsrvsetup::testing {
namespace {

const char* const kTemplate = "cimom\\bin\\wmisrv_certdetails.txt";

class TemplateFileTest : public SetupFixture {
protected:
    fs::path templatePath() const { return rootPath() / "cimom" / "bin" / "wmisrv_certdetails.txt"; }

    // Runs the expansion with the setup log open; returns the log.
    std::string expand(const std::string& serverName, bool expectReplaced)
    {
        fs::create_directories(rootPath() / "log");
        OpenLogFile(root(), "log\\test.log");
        EXPECT_EQ(ExpandTemplateFile(root(), kTemplate, serverName), expectReplaced);
        CloseLogFile();
        return readFile(rootPath() / "log" / "test.log");
    }

    // The root value of the placeholder table, spelled out here: every backslash a slash.
    std::string rootWithSlashes() const
    {
        std::string r = root();
        std::replace(r.begin(), r.end(), '\\', '/');
        return r;
    }
};

struct ExpansionCase {
    const char* name;
    std::string text;     // the template
    std::string expected; // the expansion; <R> stands for the root, <L> the long root, <S> the server
};

class TemplateExpansionTest : public TemplateFileTest, public ::testing::WithParamInterface<ExpansionCase> {
protected:
    std::string fill(std::string text) const
    {
        for (const auto& [token, value] : {std::pair<std::string, std::string>{"<R>", rootWithSlashes()},
                                           {"<L>", root()},
                                           {"<S>", "srv01.example"}}) {
            for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
                text.replace(at, token.size(), value);
            }
        }
        return text;
    }
};

std::string const kLongLine = std::string(2040, 'x') + "%helmaragentroot%" + std::string(20, 'y') + "\n";

const ExpansionCase kExpansionCases[] = {
    {"table", "root=%HelmarAgentRoot%\nlong=%HelmarAgentRootLong%\ncn=%HelmarAgentServerName%\n",
     "root=<R>\nlong=<L>\ncn=<S>\n"},
    {"any_case", "%hElMaRaGeNtSeRvErNaMe%|%HELMARAGENTROOT%\n", "<S>|<R>\n"},
    {"longer_name_unchanged", "%HelmarAgentRootLongX%\n", "%HelmarAgentRootLongX%\n"},
    {"single_percent", "100% sure\n", "100% sure\n"},
    {"unknown_name_unchanged", "%PATH% and %HelmarAgentRoot%\n", "%PATH% and <R>\n"},
    {"back_to_back", "%HelmarAgentServerName%%HelmarAgentRoot%\n", "<S><R>\n"},
    {"percent_before_placeholder", "%%HelmarAgentServerName%\n", "%<S>\n"},
    {"no_line_end", "cn=%HelmarAgentServerName%", "cn=<S>"},
    // A line of more than 2047 characters is read in two pieces: the placeholder that straddles
    // them stays, the one wholly inside the second piece is replaced.
    {"long_line_straddling", kLongLine, kLongLine},
    {"long_line_second_piece", std::string(2047, 'z') + "a%HelmarAgentServerName%b\n",
     std::string(2047, 'z') + "a<S>b\n"},
};

TEST_P(TemplateExpansionTest, ReplacesTheTemplateWithItsExpansion)
{
    const ExpansionCase& c = GetParam();
    writeFile(templatePath(), c.text);
    std::string const log = expand("srv01.example", true);
    EXPECT_EQ(readFile(templatePath()), fill(c.expected));
    EXPECT_EQ(log, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(templatePath().parent_path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateExpansionTest, ::testing::ValuesIn(kExpansionCases),
                         [](const ::testing::TestParamInfo<ExpansionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TemplateFileTest, MissingTemplateIsLoggedAndNothingIsMade)
{
    fs::create_directories(templatePath().parent_path());
    std::string const log = expand("srv", false);
    std::string const path = rootWithSlashes() + "/" + kTemplate;
    EXPECT_TRUE(containsInOrder(log, {"Could not find " + path + " (2)\n"}));
    EXPECT_FALSE(fs::exists(templatePath()));
}

struct FailureCase {
    const char* name;
    // Makes the expansion fail; false when this system cannot (the test is then skipped).
    bool (*arrange)(const fs::path& templatePath);
    const char* log; // <T> stands for the template's path as logged
};

class TemplateFailureTest : public TemplateFileTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override
    {
        qv::testing::clearReplacementHook();
        TemplateFileTest::TearDown();
    }
};

// The end of the name of the new file that the last expansion made ("<new>" in a case's log).
std::string madeName;

const FailureCase kFailureCases[] = {
    {"no_new_file_to_be_had",
     [](const fs::path&) {
         qv::testing::ReplacementHook hook;
         hook.created = [](const qv::FilePath&) { return false; };
         qv::testing::setReplacementHook(hook);
         return true;
     },
     "Could not open \"<T>.~new.XXXXXX\" for output\n"
     "cannot make a new file beside it: <full>\n"},
    {"write_fails_part_way",
     [](const fs::path&) {
         qv::testing::ReplacementHook hook;
         hook.failWritesAfter = 3;
         qv::testing::setReplacementHook(hook);
         return true;
     },
     "fputs(\"srv\") failed\n"},
    // The new file is gone when it is to be moved (Linux: the Windows form's new file is open
    // without sharing and cannot be removed).
    {"move_fails",
     [](const fs::path&) {
#if defined(_WIN32)
         return false;
#else
         qv::testing::ReplacementHook hook;
         hook.created = [](const qv::FilePath& temporary) {
             madeName = temporary.substr(temporary.size() - 12);
             return fs::remove(temporary);
         };
         qv::testing::setReplacementHook(hook);
         return true;
#endif
     },
     "MoveFile(\"<T><new>\", \"<T>\") returned 2\n"
     "cannot put the new file in place: No such file or directory\n"},
    {"read_fails_part_way", [](const fs::path& t) { return qv::win32::testing::failStreamAfter(t.string(), 4); },
     "Could not read \"<T>\"\n"},
};

// The template stays as it was, the failure is logged, and no new file stays behind.
TEST_P(TemplateFailureTest, KeepsTheTemplate)
{
    const FailureCase& c = GetParam();
    std::string const before = "cn=%HelmarAgentServerName%\nc=DE\n";
    writeFile(templatePath(), before);
    if (!c.arrange(templatePath())) {
        GTEST_SKIP() << "this system cannot be made to fail this way";
    }
    std::string expected = c.log;
    std::string const log = expand("srv", false);
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"<T>", rootWithSlashes() + "/cimom\\bin\\wmisrv_certdetails.txt"},
          {"<full>", kDiskFull},
          {"<new>", madeName}}) {
        for (std::size_t at = expected.find(token); at != std::string::npos;
             at = expected.find(token, at + value.size())) {
            expected.replace(at, token.size(), value);
        }
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(readFile(templatePath()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(templatePath().parent_path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder in the template's place is no template: logged, and nothing is made.
TEST_F(TemplateFileTest, FolderInPlaceOfTheTemplateIsLogged)
{
    fs::create_directories(templatePath());
    EXPECT_EQ(expand("srv", false),
              "Could not open \"" + rootWithSlashes() + "/cimom\\bin\\wmisrv_certdetails.txt\" for input\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(templatePath().parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(templatePath()));
}

// A line end in the server name would answer the next question of the signing request.
TEST_F(TemplateFileTest, ServerNameWithControlCharactersIsRefused)
{
    for (const std::string& name :
         {std::string("srv\nEvil Corp"), std::string("srv\r"), std::string("a\tb"), std::string("x\x7f")}) {
        writeFile(templatePath(), "cn=%HelmarAgentServerName%\n");
        std::string const log = expand(name, false);
        EXPECT_EQ(log, "Server name refused: it holds control characters\n");
        EXPECT_EQ(readFile(templatePath()), "cn=%HelmarAgentServerName%\n");
    }
}

// The refused characters are the two ends of the control ranges: 0x01 to 0x1F, and 0x7F. The
// characters next to them (a blank, '~', an 8-bit byte) are part of an ordinary name.
struct ServerNameEdge {
    const char* name;
    char character;
    bool refused;
};

class ServerNameEdgeTest : public TemplateFileTest, public ::testing::WithParamInterface<ServerNameEdge> {};

TEST_P(ServerNameEdgeTest, RefusesOnlyControlCharacters)
{
    const ServerNameEdge& c = GetParam();
    std::string const serverName = std::string("srv") + c.character + "01";
    writeFile(templatePath(), "cn=%HelmarAgentServerName%\n");
    std::string const log = expand(serverName, !c.refused);
    if (c.refused) {
        EXPECT_EQ(log, "Server name refused: it holds control characters\n");
        EXPECT_EQ(readFile(templatePath()), "cn=%HelmarAgentServerName%\n");
    } else {
        EXPECT_EQ(log, "");
        EXPECT_EQ(readFile(templatePath()), "cn=" + serverName + "\n");
    }
}

const ServerNameEdge kServerNameEdges[] = {
    {"x01_refused", '\x01', true}, {"x1F_refused", '\x1f', true}, {"x20_accepted", ' ', false},
    {"x7E_accepted", '~', false},  {"x7F_refused", '\x7f', true}, {"x80_accepted", '\x80', false},
};

INSTANTIATE_TEST_SUITE_P(Edges, ServerNameEdgeTest, ::testing::ValuesIn(kServerNameEdges),
                         [](const ::testing::TestParamInfo<ServerNameEdge>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace cimsrvsetup::testing
