#include "CIMEnrollTestSupport.h"

#include <gtest/gtest.h>

namespace Pegasus {
namespace {

using Access = CIMEnrollCommandTestAccess;

const char* const useHelp = "Use '--help' to obtain command syntax.\n";

// A command line and what setCommand makes of it: the operation and the fields
// "file|server|certificate|port|endpoint|verbose", or the message that main writes.
struct CommandLineCase {
    std::vector<std::string> args;
    Uint32 operation;
    const char* fields;
    const char* error;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, SetCommand)
{
    const CommandLineCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "cimenroll");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    CIMEnrollCommand command;
    try {
        command.setCommand(static_cast<Uint32>(argv.size()), argv.data());
    } catch (const CommandFormatException& e) {
        EXPECT_EQ(std::string(e.what()), c.error != nullptr ? c.error : "(accepted)");
        return;
    }
    ASSERT_EQ(c.error, nullptr) << "accepted";
    EXPECT_EQ(Access::operationType(command), c.operation);
    std::string const fields = Access::configFile(command) + "|" + Access::serverLocation(command) + "|" +
                               Access::certificatePath(command) + "|" + Access::port(command) + "|" +
                               Access::endpointIP(command) + "|" + (Access::verbose(command) ? "v" : "");
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(Access::timeout(command), 200000u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{"-f", "reg.conf"}, 1, "reg.conf|||||", nullptr},
        CommandLineCase{{"-f", "reg.conf", "-v"}, 1, "reg.conf|||||v", nullptr},
        // -e, like -c, -l and -p, makes it a command-line registration.
        CommandLineCase{{"-f", "reg.conf", "-e", "10.0.0.9"}, 0, nullptr, "Missing required option: -c"},
        CommandLineCase{
            {"-l", "10.0.0.1", "-c", "/c.pem", "-e", "10.0.0.9"}, 2, "|10.0.0.1|/c.pem|6989|10.0.0.9|", nullptr},
        CommandLineCase{{"-l", "h", "-c", "c", "-e", "e", "-p", "06990", "-v"}, 2, "|h|c|06990|e|v", nullptr},
        CommandLineCase{{"-lh", "-cc", "-ee"}, 2, "|h|c|6989|e|", nullptr},
        // -f first, then a command-line registration: the file is not used.
        CommandLineCase{{"-f", "reg.conf", "-l", "h", "-c", "c", "-e", "e"}, 2, "reg.conf|h|c|6989|e|", nullptr},
        CommandLineCase{{"--help"}, 3, "|||||", nullptr}, CommandLineCase{{"-v", "--help"}, 3, "|||||v", nullptr},
        CommandLineCase{{"--version"}, 4, "|||||", nullptr},
        CommandLineCase{{"-l", "h", "-c", "c", "-p", "1"}, 0, nullptr, "Missing required option: -e"},
        CommandLineCase{{"-l", "h", "-e", "e"}, 0, nullptr, "Missing required option: -c"},
        CommandLineCase{{"-c", "c", "-e", "e"}, 0, nullptr, "Missing required option: -l"},
        CommandLineCase{{"-l", "h", "-f", "reg.conf"}, 0, nullptr, "Unexpected option: -f"},
        CommandLineCase{{"--help", "-l", "h"}, 0, nullptr, "Missing required option: -c"},
        CommandLineCase{{"-l", "h", "--help"}, 0, nullptr, "Unexpected option: --help"},
        CommandLineCase{{"--help", "--version"}, 0, nullptr, "Unexpected option: --version"},
        CommandLineCase{{"--version", "-f", "x"}, 0, nullptr, "Unexpected option: -f"},
        CommandLineCase{{"-c", "a", "-l", "h", "-c", "b"}, 0, nullptr, "Duplicate option: -c"},
        CommandLineCase{{"-f", "a", "-f", "b"}, 0, nullptr, "Duplicate option: -f"},
        CommandLineCase{{"-v", "-f", "a", "-v"}, 0, nullptr, "Duplicate option: -v"},
        CommandLineCase{{"-v"}, 0, nullptr, "Required arguments missing."},
        CommandLineCase{{}, 0, nullptr, "Required arguments missing."},
        CommandLineCase{{"-f", "a", "stray"}, 0, nullptr, "Unexpected argument: stray"},
        CommandLineCase{{"-x"}, 0, nullptr, "Unknown option: -x"},
        CommandLineCase{{"-l"}, 0, nullptr, "Missing value for option: -l"},
        CommandLineCase{{"--verbose"}, 0, nullptr, "Unknown option: --verbose"}));

TEST(CIMEnrollMain, RejectedCommandLinesGoToTheErrorStreamWithExitCodeOne)
{
    const EnrollRun run = runEnroll({"-l", "h", "--help"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("cimenroll: Unexpected option: --help\n") + useHelp);
    EXPECT_EQ(runEnroll({"-v"}).err, std::string("cimenroll: Required arguments missing.\n") + useHelp);
}

TEST(CIMEnrollMain, HelpPrintsTheUsageTextAndAnEmptyLine)
{
    const char* const usage =
        "Usage:\n"
        "cimenroll -l <server location> -c <certificate path> [-p <server listener port>]\n"
        "cimenroll -f <configuration file>\n"
        "cimenroll --help\n"
        "\n"
        "The cimenroll command is a utility that is used for notifying an\n"
        "Helmar Server that the Corvane has been installed and\n"
        "should be managed by that Server. The Helmar Server will then\n"
        "discover the Agent and provide access to the Agent through the Certificate\n"
        "specified on this command.\n"
        "\n"
        "Options:\n"
        "-l   The IP Address or Hostname of the Helmar Server to register\n"
        "     the Agent with. The sepcified hostname or IP address is used to send the\n"
        "     indication (to the Helmar) from agent.\n"
        "-e   The IP Address of the Endpoint that will be used to communicate with Orvik server\n"
        "-c   The absoulte path of the file containing the certificate to use for the\n"
        "     Helmar Server.  This certificate file is expected to be in\n"
        "     PEM format, and should only contain 1 certificate.\n"
        "-f   The configuration file path containing the configuration information. The\n"
        "     format of the configuration file is to be one line per Helmar\n"
        "     Server with the parameters being whitespace delimited with the Server Location\n"
        "     Endpoint IP and Certificate path being listed first, with an optional port listed. Either\n"
        "     this parameter or the Server Location and Certificate Path are required parameters.\n"
        "-p   Port that the Helmar Server is listening for CIM Indications. This is\n"
        "     optional. If not specified default value 6989 is used.\n"
        "-v   Set verbose on, default value is false.\n"
        "Example Configuration File:\n"
        "#Server Location  EndpointIP        Certificate Path       Port\n";
    const EnrollRun run = runEnroll({"-v", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.compare(0, std::string(usage).size(), usage), 0) << run.out;
    // Two example data lines of the implementer's choice, then the note and the empty line.
    std::string const tail = run.out.substr(std::string(usage).size());
    std::istringstream lines(tail);
    std::string line;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_NE(line.find(".cert"), std::string::npos) << line;
    }
    EXPECT_EQ(tail.substr(tail.find('\n', tail.find('\n') + 1) + 1),
              "\nUsage note: The cimenroll command requires that the Agent is running.\n\n");
}

TEST(CIMEnrollMain, VersionPrintsTheVersion)
{
    const EnrollRun run = runEnroll({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Version 2.13.0\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace Pegasus
