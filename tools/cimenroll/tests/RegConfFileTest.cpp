#include "CIMEnrollTestSupport.h"

#include <Pegasus/Testing/CIMTestServer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Pegasus {
namespace {

const char* const hostAddrMessage = "Invalid RegConfFile. Format is \"HostAddr Endpoint-IP CertFilePath [Port]\"";
const char* const serverAddrMessage = "Invalid RegConfFile. Format is \"ServerAddr Endpoint-IP CertFilePath [Port]\"";

// File content, and the entries "server port endpoint certificate;" read from it (in UTF-8),
// or the message written for it. The content is in the system's encoding: UTF-8 on Linux, the
// ANSI code page (Windows-1252) in the Windows form, where windowsEntries holds the entries when
// they differ.
struct RegConfCase {
    const char* name;
    std::string content;
    const char* entries;
    const char* message;
    const char* windowsEntries = nullptr;
};

class RegConfFileTest : public ::testing::TestWithParam<RegConfCase> {};

TEST_P(RegConfFileTest, Reads)
{
    const RegConfCase& c = GetParam();
    std::istringstream in(c.content);
    std::ostringstream out;
    Array<String> servers{String("kept")};
    Array<String> ports{String("kept")};
    Array<String> endpoints{String("kept")};
    Array<String> certificates{String("kept")};
    const Boolean ok = CIMEnrollCommand::readRegConf(in, out, servers, ports, endpoints, certificates);
    std::string entries;
    for (Uint32 i = 1; i < servers.size(); ++i) {
        entries += servers[i].getCString().str() + " " + ports[i].getCString().str() + " " +
                   endpoints[i].getCString().str() + " " + certificates[i].getCString().str() + ";";
    }
    if (c.message != nullptr) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(out.str(), c.message);
        EXPECT_EQ(servers.size(), 1u) << "an invalid line registers nothing of the file";
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(out.str(), "");
        const bool windows = std::filesystem::path::preferred_separator == '\\';
        EXPECT_EQ(entries, windows && c.windowsEntries != nullptr ? c.windowsEntries : c.entries);
    }
    EXPECT_EQ(servers.size(), ports.size());
    EXPECT_EQ(servers.size(), endpoints.size());
    EXPECT_EQ(servers.size(), certificates.size());
}

// A stream that fails while reading (a folder opened as the file does) is no empty file.
TEST(RegConfFileRead, ReadErrorRegistersNothing)
{
    std::istringstream in("10.0.0.1 10.0.0.9 /c.pem\n");
    in.setstate(std::ios::badbit);
    std::ostringstream out;
    Array<String> servers;
    Array<String> ports;
    Array<String> endpoints;
    Array<String> certificates;
    EXPECT_FALSE(CIMEnrollCommand::readRegConf(in, out, servers, ports, endpoints, certificates));
    EXPECT_EQ(out.str(), "Failed to read RegConfFile");
    EXPECT_EQ(servers.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegConfFileTest,
    ::testing::Values(
        RegConfCase{"Empty", "", "", nullptr},
        RegConfCase{"BlankAndComments", "\n   \t\n# a comment\n  \t#indented comment a b c d e\n", "", nullptr},
        RegConfCase{"DefaultPort", "10.0.0.1 10.0.0.9 /c.pem\n", "10.0.0.1 6989 10.0.0.9 /c.pem;", nullptr},
        RegConfCase{"PortAndWhiteSpace", "\t h\v e \f c.pem   6990 \r\n", "h 6990 e c.pem;", nullptr},
        RegConfCase{"LastLineWithoutLineEnd", "a b c\nd e f 1", "a 6989 b c;d 1 e f;", nullptr},
        RegConfCase{"HashInsideAToken", "a#b e c#d\n", "a#b 6989 e c#d;", nullptr},
        RegConfCase{"PortNotValidatedHere", "a b c notaport\n", "a notaport b c;", nullptr},
        // U+00A0 in UTF-8; "\u00c2\u00a0" in Windows-1252.
        RegConfCase{"NonAsciiIsNoSpace",
                    "a\xc2\xa0"
                    "b e c\n",
                    "a\xc2\xa0"
                    "b 6989 e c;",
                    nullptr,
                    "a\xc3\x82\xc2\xa0"
                    "b 6989 e c;"},
        RegConfCase{"TwoTokens", "a b\n", nullptr, hostAddrMessage},
        RegConfCase{"OneToken", "a\n", nullptr, hostAddrMessage},
        RegConfCase{"FifthWord", "a b c 1 more\n", nullptr, serverAddrMessage},
        RegConfCase{"ThirdLineInvalid", "a b c\nd e f\ng h\n", nullptr, hostAddrMessage},
        RegConfCase{"InvalidThenValid", "a b c 1 2\nd e f\n", nullptr, serverAddrMessage}),
    [](const ::testing::TestParamInfo<RegConfCase>& info) { return std::string(info.param.name); });

TEST(RegConfFile, AFileThatCannotBeOpenedEndsTheRunWithItsMessage)
{
    CIMTestServer server;
    server.useAsLocalServer();
    TestFolder folder;
    std::string const missing = folder.path("missing.conf");
    const EnrollRun run = runEnroll({"-f", missing});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, "Failed to open RegConfFile : " + missing);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(server.requests().empty());
}

// The file as the user names it: links are followed to the file at their end, which must be a
// regular file of at most 1 MiB. What is no regular file (a folder; a FIFO, which would wait for
// a writer for ever) or is past the bound is not read and the run registers nothing; a link to
// nothing or a loop of links cannot be opened.
struct RegConfFileCase {
    const char* name;
    // The path given with -f; empty: the case cannot be made here.
    std::function<std::string(const TestFolder&)> make;
    const char* out; // "%s" stands for the path
    int exitCode;
};

class RegConfFileOpenTest : public ::testing::TestWithParam<RegConfFileCase> {};

TEST_P(RegConfFileOpenTest, IsReadOrRefused)
{
    CIMTestServer server;
    server.useAsLocalServer();
    TestFolder folder;
    std::string const given = GetParam().make(folder);
    if (given.empty()) {
        GTEST_SKIP() << "cannot be made here";
    }
    const EnrollRun run = runEnroll({"-f", given});
    std::string expected = GetParam().out;
    std::string::size_type const at = expected.find("%s");
    if (at != std::string::npos) {
        expected.replace(at, 2, given);
    }
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(server.requests().empty());
}

// A file of comment lines only, of exactly size bytes: read whole, it registers nothing.
std::string commentsOfSize(const TestFolder& folder, std::size_t size)
{
    return folder.write("comments.conf", "#" + std::string(size - 2, 'x') + "\n");
}

const std::size_t oneMiB = 1024 * 1024;
const char* const readFailed = "Failed to read RegConfFile";
const char* const openFailed = "Failed to open RegConfFile : %s";

INSTANTIATE_TEST_SUITE_P(
    Files, RegConfFileOpenTest,
    ::testing::Values(
        RegConfFileCase{"ExactlyOneMiB", [](const TestFolder& f) { return commentsOfSize(f, oneMiB); }, "\n", 0},
        RegConfFileCase{"ALinkToAFileOfOneMiB",
                        [](const TestFolder& f) { return f.link(commentsOfSize(f, oneMiB), "reg.conf"); }, "\n", 0},
        RegConfFileCase{"AChainOfRelativeLinks",
                        [](const TestFolder& f) {
                            f.write("real.conf", "# nothing\n");
                            return f.link("real.conf", "a.conf").empty() ? std::string() : f.link("a.conf", "b.conf");
                        },
                        "\n", 0},
        RegConfFileCase{"OneBytePastOneMiB", [](const TestFolder& f) { return commentsOfSize(f, oneMiB + 1); },
                        readFailed, -1},
        RegConfFileCase{"ALinkToAFilePastTheBound",
                        [](const TestFolder& f) { return f.link(commentsOfSize(f, oneMiB + 1), "reg.conf"); },
                        readFailed, -1},
        RegConfFileCase{"AFolder",
                        [](const TestFolder& f) {
                            std::filesystem::create_directory(std::filesystem::u8path(f.path("folder.conf")));
                            return f.path("folder.conf");
                        },
                        readFailed, -1},
        RegConfFileCase{"ALinkToAFolder",
                        [](const TestFolder& f) {
                            std::filesystem::create_directory(std::filesystem::u8path(f.path("folder")));
                            return f.link("folder", "reg.conf");
                        },
                        readFailed, -1},
        RegConfFileCase{"AFifo", [](const TestFolder& f) { return f.fifo("fifo.conf"); }, readFailed, -1},
        RegConfFileCase{"ALinkToAFifo",
                        [](const TestFolder& f) {
                            return f.fifo("fifo.conf").empty() ? std::string() : f.link("fifo.conf", "reg.conf");
                        },
                        readFailed, -1},
        RegConfFileCase{"ALinkToNothing", [](const TestFolder& f) { return f.link("gone.conf", "reg.conf"); },
                        openFailed, -1},
        RegConfFileCase{"ALoopOfLinks",
                        [](const TestFolder& f) {
                            return f.link("b.conf", "a.conf").empty() ? std::string() : f.link("a.conf", "b.conf");
                        },
                        openFailed, -1}),
    [](const ::testing::TestParamInfo<RegConfFileCase>& info) { return std::string(info.param.name); });

TEST(RegConfFile, AnInvalidLineRegistersNothingAndAnEmptyFileSucceeds)
{
    CIMTestServer server;
    server.useAsLocalServer();
    TestFolder folder;
    std::string const invalid = folder.write("invalid.conf", "10.0.0.1 10.0.0.9 c.pem\n10.0.0.2 10.0.0.9 c.pem\nx\n");
    const EnrollRun run = runEnroll({"-f", invalid});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, hostAddrMessage);
    // The connection is made before the file is read (a refused one ends the run before it), and
    // carries no request.
    EXPECT_TRUE(server.allRequests().empty());

    const EnrollRun empty = runEnroll({"-f", folder.write("empty.conf", "")});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "\n");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace Pegasus
