// The cimhost program: output and exit codes for good and bad input.
#include <instrenvelope/SmbiosWriter.h>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
// On Windows the pipe calls take their underscore names, so runProgram can use one spelling on
// every platform.
#define popen _popen
#define pclose _pclose
#else
#include <sys/wait.h>
#endif

namespace {

// On POSIX, pclose gives a wait status, and WEXITSTATUS holds the exit code only if the child
// exited normally. A child ended by a signal gives -1, which no case expects (they expect 0, 1 or
// 2). On Windows the value is passed on as it is.
int exitCode(int status)
{
#if defined(_WIN32)
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Holds the exit code from exitCode and everything the program wrote to both streams.
struct ProgramRun {
    int status;
    std::string out;
};

// The program path is single-quoted so the shell keeps it whole, but args goes in unquoted, so
// callers quote their own paths, as kClasses and kProvider do. 2>&1 merges the error stream into
// out, so the failure messages can be matched. If popen fails, the result has status -1 and empty
// output.
ProgramRun runProgram(const std::string& args)
{
    const std::string command = std::string("'") + CIMHOST_PROGRAM + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, ""};
    }
    std::string out;
    std::array<char, 4096> buffer{};
    size_t n;
    // Reads in 4096-byte chunks until fread returns 0 at end of stream. Only the n bytes read are
    // appended, so a zero byte in the output does not cut it short.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), n);
    }
    // pclose waits for the child to end, so the status is read only after all the output has been
    // drained.
    const int status = pclose(pipe);
    return {exitCode(status), out};
}

// Each fragment ends with a space, so fragments join directly in front of the request words.
const std::string kClasses = std::string("--classes '") + CIMHOST_TEST_DATA + "/test-classes.json' ";
const std::string kProvider = std::string("--provider 'TestProvider=") + CIMHOST_TEST_PROVIDER + "' ";
const std::string kNs = "--namespace root/test ";

// expected is found with find, so it only needs to appear somewhere in the output. In the cases, a
// failed request exits with 1 and bad arguments or files exit with 2.
struct ProgramCase {
    const char* name;
    std::string args;
    int status;
    std::string expected; // a part of the output
};

class Program : public ::testing::TestWithParam<ProgramCase> {};

// Both checks stream the whole output, so a failing case shows what the program printed.
TEST_P(Program, AnswersOrExplains)
{
    const ProgramRun run = runProgram(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status) << run.out;
    EXPECT_NE(run.out.find(GetParam().expected), std::string::npos) << run.out;
}

// The naming lambda names each case after its name field, so every name must be unique and a valid
// test identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, Program,
    ::testing::Values(
        ProgramCase{"EnumerateText", kClasses + kProvider + kNs + "enumerate-instances Test_Widget", 0,
                    "instance of Test_Widget\n  path: root/test:Test_Widget.Name=\"beta\"\n  Name = \"beta\"\n"
                    "  Size = 20\n"},
        ProgramCase{"EnumerateXml", kClasses + kProvider + kNs + "--format xml enumerate-instances Test_Widget", 0,
                    "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"><VALUE.ARRAY><VALUE>red</VALUE>"},
        ProgramCase{"Names", kClasses + kProvider + kNs + "enumerate-instance-names Test_Widget", 0,
                    "root/test:Test_Widget.Name=\"gamma\"\n"},
        ProgramCase{"GetInstance", kClasses + kProvider + kNs + "get-instance Test_Widget Name=gamma", 0, "Size = 30"},
        ProgramCase{"Method", kClasses + kProvider + kNs + "invoke-method Test_Widget Echo Name=alpha --arg Text=abc",
                    0, "return value = 3\nout Text = abc\n"},
        ProgramCase{"Associators",
                    kClasses + kProvider + kNs + "associators Test_Widget Name=alpha --assoc-class Test_WidgetPart", 0,
                    "PartID = \"p2\""},
        ProgramCase{"Indications", kClasses + kProvider + kNs + "enable-indications Test_Alert --seconds 0", 0,
                    "Message = \"widget alpha is hot\""},
        ProgramCase{"Fixtures", kClasses + kNs + "enumerate-instances Test_Part", 0, "Weight = 7"},
        // A later class file adds fixtures of the classes an earlier one declared.
        ProgramCase{"FixturesOfASecondFile",
                    kClasses + "--classes '" + CIMHOST_TEST_DATA + "/more-parts.json' " + kNs +
                        "enumerate-instances Test_Part",
                    0, "PartID = \"p3\"\n  Weight = 9"},
        // A subscription activates the filter before it enables indications; the test provider
        // refuses an activation while indications are off.
        ProgramCase{"WatchActivatesBeforeEnabling",
                    kClasses + kProvider + kNs + "watch-indications Test_Alert --seconds 0", 1,
                    "watch-indications failed: CMPI_RC_ERR_FAILED: indications are not enabled"},
        ProgramCase{"ProviderFailure", kClasses + kProvider + kNs + "get-instance Test_Widget", 1,
                    "get-instance failed: CMPI_RC_ERR_FAILED: At least one key should be passed"},
        ProgramCase{"GetNothingHandedBack", kClasses + kProvider + kNs + "get-instance Test_Widget Name=ghost", 1,
                    "get-instance failed: CMPI_RC_ERR_NOT_FOUND: no instance root/test:Test_Widget.Name=\"ghost\""},
        ProgramCase{"GetUnknownKeyName", kClasses + kProvider + kNs + "get-instance Test_Widget Label=alpha", 1,
                    "get-instance failed: CMPI_RC_ERR_NOT_FOUND"},
        ProgramCase{"GetFixtureUnknownKeyName", kClasses + kNs + "get-instance Test_Part PartID=p1 Colour=red", 1,
                    "get-instance failed: CMPI_RC_ERR_NOT_FOUND"},
        ProgramCase{"ProviderNotLoaded", kClasses + kNs + "enumerate-instances Test_Widget", 1,
                    "CMPI_RC_ERR_FAILED: provider TestProvider of Test_Widget is not loaded"},
        ProgramCase{"MethodProviderNotLoaded", kClasses + kNs + "invoke-method Test_Widget Echo Name=alpha", 1,
                    "CMPI_RC_ERR_FAILED: provider TestProvider of Test_Widget is not loaded"},
        ProgramCase{"UnknownClass", kClasses + kProvider + kNs + "enumerate-instances Nope", 1,
                    "CMPI_RC_ERR_INVALID_CLASS: unknown class Nope"},
        ProgramCase{"MissingClassFile", "--classes /nonexistent.json enumerate-instances A", 2,
                    "cimhost: class file /nonexistent.json: cannot be read"},
        ProgramCase{"MissingLibrary", kClasses + "--provider TestProvider=/nonexistent/lib.so enumerate-instances A", 2,
                    "provider library /nonexistent/lib.so cannot be loaded"},
        ProgramCase{"NoFactory",
                    kClasses + std::string("--provider 'Other=") + CIMHOST_TEST_PROVIDER + "' enumerate-instances A", 2,
                    "lacks the factory export Other_Create_InstanceMI"},
        ProgramCase{"BadKey", kClasses + kProvider + kNs + "get-instance Test_Part PartID", 2,
                    "a key is given as NAME=VALUE"},
        ProgramCase{"NoRequest", kClasses, 2, "no request given"},
        // The server model: sfcb holds the lock a delivery needs while enableIndications runs.
        ProgramCase{"DeliveryInsideEnableUnderSfcb",
                    kClasses + "--provider 'EagerProvider=" + CIMHOST_TEST_PROVIDER + "' " + kNs +
                        "--server-model sfcb --answer-limit 100 --traces enable-indications Test_EagerAlert "
                        "--seconds 0",
                    0, "delivery: 1 no answer within 100 ms: enableIndications holds the lock the delivery needs"},
        ProgramCase{"UnknownServerModel", kClasses + "--server-model iis enumerate-instances Test_Part", 2,
                    "--server-model is pegasus, pegasus-inprocess, sfcb or plain, not 'iis'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text of every VALUE element under the first PROPERTY.ARRAY named `name`.
std::vector<std::string> arrayValues(xmlNode* node, const std::string& name)
{
    // Searches depth first: each sibling element is checked, then its subtree, before the next
    // sibling, so the first match in document order wins. An empty result from a subtree counts as
    // no match, so a matching array with no values lets the search go on.
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        // xmlGetProp returns an allocated copy or null. It is freed before the match is acted on,
        // so both paths release it.
        xmlChar* attribute = xmlGetProp(node, reinterpret_cast<const xmlChar*>("NAME"));
        const bool match = attribute != nullptr && name == reinterpret_cast<const char*>(attribute) &&
                           std::string(reinterpret_cast<const char*>(node->name)) == "PROPERTY.ARRAY";
        xmlFree(attribute);
        if (match) {
            std::vector<std::string> values;
            // Walks two levels below the PROPERTY.ARRAY, its children and then their children, and
            // takes the text of every grandchild node, whatever its type.
            for (xmlNode* array = node->children; array != nullptr; array = array->next) {
                for (xmlNode* value = array->children; value != nullptr; value = value->next) {
                    xmlChar* text = xmlNodeGetContent(value);
                    // A null content becomes an empty string, so every node visited still adds one
                    // entry.
                    values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                    xmlFree(text);
                }
            }
            return values;
        }
        std::vector<std::string> inner = arrayValues(node->children, name);
        if (!inner.empty()) {
            return inner;
        }
    }
    return {};
}

// A table whose strings are Latin-1 and hold control characters still gives a well-formed
// CIM-XML response: the XML parser (which refuses bytes that are not UTF-8) reads it.
TEST(ProgramXml, Latin1SmbiosTableGivesWellFormedXml)
{
    RQ::testing::SmbiosWriter table;
    // 0x0100 is 256, the Handle the request below asks for. The first literal is split so that the
    // hex escape ends before the following letter; otherwise the compiler would read that letter
    // into the escape.
    table.add(1, 0x0100, {1, 2, 0, 0},
              {std::string("Caf\xE9 S\xFC"
                           "d"),
               std::string("bell\x07 & <tab>\t")});
    table.endOfTable();
    // Binary mode writes the table bytes as they are, with no newline translation.
    const std::string tablePath = ::testing::TempDir() + "cimhost-latin1.smbios";
    std::ofstream(tablePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(table.table().data()), static_cast<std::streamsize>(table.table().size()));
    // popen's child inherits this process's environment, so the provider sees the table path. It
    // is unset right after the run, so later tests do not pick it up.
    ASSERT_EQ(setenv("QV_SMBIOS_TABLE", tablePath.c_str(), 1), 0);
    const ProgramRun run = runProgram(std::string("--classes '") + CIMHOST_RAWSMBIOS_CLASSES +
                                      "' --provider 'RawSmBiosProvider=" + CIMHOST_RAWSMBIOS_PROVIDER +
                                      "' --namespace root/qvorq --format xml get-instance QvoLMR_RawSMBIOSTable "
                                      "Handle=256");
    unsetenv("QV_SMBIOS_TABLE");
    ASSERT_EQ(run.status, 0) << run.out;

    // NONET keeps the parser off the network and the other two flags silence its messages, so a
    // null document is the only sign of malformed output.
    xmlDoc* doc = xmlReadMemory(run.out.data(), static_cast<int>(run.out.size()), "response.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << "not well-formed:\n" << run.out;
    // The values are copied into strings, so the document can be freed at once.
    const std::vector<std::string> strings = arrayValues(xmlDocGetRootElement(doc), "StringTable");
    xmlFreeDoc(doc);
    ASSERT_EQ(strings.size(), 2u) << run.out;
    // The Latin-1 letters arrive as characters (decoded, or replaced where the provider hands the
    // bytes on as they are); markup and tab arrive as written.
    EXPECT_EQ(strings[0].rfind("Caf", 0), 0u) << strings[0];
    EXPECT_NE(strings[0].find(" S"), std::string::npos) << strings[0];
    // The control byte comes back as U+FFFD in UTF-8, while the ampersand, angle bracket and tab
    // come back as the parser decodes them, unchanged.
    EXPECT_EQ(strings[1], "bell\xEF\xBF\xBD & <tab>\t");
}

TEST(ProgramFiles, MalformedClassFileIsNamed)
{
    const std::string path = ::testing::TempDir() + "cimhost-malformed.json";
    // The JSON stops in the middle of an object. The temporary stream is flushed and closed at the
    // end of this statement, before the program reads the file.
    std::ofstream(path) << "{\"classes\": [ {\"name\": ";
    const ProgramRun run = runProgram("--classes '" + path + "' enumerate-instances A");
    // Exit 2 is expected here, with the message naming the file by the same path that was passed.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("class file " + path + ": malformed JSON"), std::string::npos) << run.out;
}

} // namespace
