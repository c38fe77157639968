// What the host's text output and object-path text make of texts from outside (SMBIOS strings,
// account names), and the check of a provider library's file before it is loaded.
#include <cimhost/CimHost.h>
#include <cimhost/ClassRegistry.h>
#include <cimhost/Format.h>
#include <cimhost/Value.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using cimhost::InstanceData;
using cimhost::ObjectPathData;
using cimhost::Value;

struct TerminalCase {
    const char* name;
    std::string text;
    std::string shown;
};

class TerminalText : public ::testing::TestWithParam<TerminalCase> {};

// Every control character reaches the terminal as an escape; printable text, also beyond ASCII,
// stays as it is.
TEST_P(TerminalText, EscapesControlCharacters)
{
    EXPECT_EQ(cimhost::terminalText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalText,
    ::testing::Values(TerminalCase{"Printable", "Rack Server R7 \xC3\xA9t\xC3\xA9", "Rack Server R7 \xC3\xA9t\xC3\xA9"},
                      TerminalCase{"Escape", "a\x1B]0;owned\x07z", "a\\x1B]0;owned\\x07z"},
                      TerminalCase{"NulAndLineBreaks", std::string("a\0b\nc\rd\te", 9), "a\\x00b\\x0Ac\\x0Dd\\x09e"},
                      TerminalCase{"Delete", "x\x7Fy", "x\\x7Fy"},
                      TerminalCase{"FirstAndLastC1", "\xC2\x80-\xC2\x9F-\xC2\xA0", "\\u0080-\\u009F-\xC2\xA0"},
                      TerminalCase{"RawCsiByte",
                                   "\x9B"
                                   "31m",
                                   "\\x9B31m"}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

// A string property holding a terminal sequence is written escaped in the instance's text.
TEST(TextOutput, InstanceTextEscapesPropertyValuesAndPath)
{
    InstanceData instance;
    instance.path.nameSpace = "root/qvorq";
    instance.path.className = "QvoLMR_RawSMBIOSTable";
    instance.path.keys.push_back({"Tag", Value::ofString("t\x1B[2J")});
    instance.properties.push_back({"Caption", Value::ofString("Board\x1B[31m \"B\\1\"")});
    std::string const text = cimhost::instanceText(instance);
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_NE(text.find("  path: root/qvorq:QvoLMR_RawSMBIOSTable.Tag=\"t\\x1B[2J\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Caption = \"Board\\x1B[31m \\\"B\\\\1\\\"\"\n"), std::string::npos) << text;
}

// A key value holding '"' or '\' cannot end its quote and add a key: the path text escapes both.
TEST(ObjectPathText, EscapesQuoteAndBackslashInKeyValues)
{
    ObjectPathData path;
    path.nameSpace = "root/qvose";
    path.className = "Qvox_MgmtHwAccount";
    path.keys.push_back({"Name", Value::ofString("x\",CreationClassName=\"Forged")});
    path.keys.push_back({"Domain", Value::ofString("C:\\users\\")});
    EXPECT_EQ(path.toString(), "root/qvose:Qvox_MgmtHwAccount.Name=\"x\\\",CreationClassName=\\\"Forged\","
                               "Domain=\"C:\\\\users\\\\\"");
}

#if !defined(_WIN32)

// A truncated provider library is refused with the host's error naming it, before the system
// loader maps pages past its end (SIGBUS when touched).
TEST(ProviderLibrary, TruncatedLibraryIsAHostError)
{
    std::ifstream in(CIMHOST_TEST_PROVIDER, std::ios::binary);
    std::string const library{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(library.size(), 4096u);
    std::string const cut = ::testing::TempDir() + "cimhost_truncated_provider.so";
    std::ofstream(cut, std::ios::binary | std::ios::trunc)
        .write(library.data(), static_cast<std::streamsize>(library.size() / 2));
    cimhost::CimHost host;
    try {
        host.loadProvider("TestProvider", cut);
        ADD_FAILURE() << "loaded";
    } catch (const cimhost::HostError& e) {
        std::string const text = e.what();
        EXPECT_NE(text.find("provider library " + cut + " cannot be loaded: "), std::string::npos) << text;
        EXPECT_NE(text.find("runs past the end of the file"), std::string::npos) << text;
    }
    std::remove(cut.c_str());
}

#endif

} // namespace
