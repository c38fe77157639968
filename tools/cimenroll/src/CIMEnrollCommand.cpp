/*
 * Parses the cimenroll command line into one operation and carries it out. setCommand turns the
 * getoopt results into an operation type, the option values and their Set flags; execute reads
 * these to print help or the version, or to connect to the local CIM server and register each
 * server entry in turn. Entries come either from one -l/-e/-c/-p set or from the lines of a -f
 * configuration file, held in four lists that share an index. runCimEnroll converts argv to UTF-8,
 * calls setCommand before execute, and turns exceptions into messages on err and an exit code.
 */
#include "CIMEnrollCommand.h"

#include <Pegasus/Common/System.h>
#include <Pegasus/getoopt/getoopt.h>
#include <qv/Utf8.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Pegasus {

namespace {

// Prefix of the command-format error line that runCimEnroll writes to err.
const char* const programName = "cimenroll";
const char* const versionText = "2.13.0";
// Kept as text so that a defaulted port goes through the same isValidPort check during
// registration as a port that was given.
const char* const defaultPort = "6989";

// Every short flag below except -v takes a value; the spec built in setCommand marks each of those
// with a following ':'.
const char flagConfigFile = 'f';
const char flagServerLocation = 'l';
const char flagEndpointIP = 'e';
const char flagPort = 'p';
const char flagCertificatePath = 'c';
const char flagVerbose = 'v';
const char* const longFlagHelp = "help";
const char* const longFlagVersion = "version";

// Stored in _usageText by the constructor and written out by execute for --help.
const char* const usageText =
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
    "#Server Location  EndpointIP        Certificate Path       Port\n"
    "10.10.10.10       192.168.1.20      /certs/server1.cert    6989\n"
    "mgmt.example.com  192.168.1.20      /certs/server2.cert\n"
    "\n"
    "Usage note: The cimenroll command requires that the Agent is running.\n";

// Gives the String's text as bytes for std::ostream output, through its CString.
std::string utf8(const String& s)
{
    return s.getCString().str();
}

// A message that may hold text a server wrote, as it is shown on a terminal or in a log: C0
// and C1 control characters and DEL as \xhh, the bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) as \uhhhh, so that the server's text can
// neither drive the terminal nor reorder what is read; every other character as it is.
std::string printable(const std::string& utf8Text)
{
    std::string out;
    qv::decodeUtf8(utf8Text.data(), utf8Text.size(), [&out](char32_t c) {
        char escaped[8];
        // Tab and line ends are C0 characters too, so a multi-line message comes out on one line
        // with \x0a in it.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            qv::appendUtf8(out, c);
        }
    });
    return out;
}

} // namespace

// The usage text is kept as a member so that setUsage and the --help output of execute use the
// same String.
CIMEnrollCommand::CIMEnrollCommand() : _usageText(usageText)
{
    setUsage(_usageText);
}

CIMEnrollCommand::~CIMEnrollCommand() = default;

void CIMEnrollCommand::setCommand(Uint32 argc, char* argv[])
{
    // In the getoopt spec a letter followed by ':' takes a value, so -f, -l, -e, -p and -c need
    // one and -v is a bare flag; the array ends in NUL like a C string.
    const char spec[] = {flagConfigFile, ':', flagServerLocation,  ':', flagEndpointIP, ':',
                         flagPort,       ':', flagCertificatePath, ':', flagVerbose,    '\0'};
    getoopt options(spec);
    options.addLongFlagspec(String(longFlagHelp), getoopt::NOARG);
    options.addLongFlagspec(String(longFlagVersion), getoopt::NOARG);
    // Parse errors are collected, not thrown; only the first one is reported.
    options.parse(argc, argv);
    if (options.hasErrors()) {
        throw CommandFormatException(options.getErrorStrings()[0]);
    }

    // Options are handled in command-line order, and the last one to set _operationType decides
    // it, subject to the checks below: -f is refused once any operation has been chosen, and so is
    // --help or --version.
    for (Uint32 i = 0; i < options.size(); ++i) {
        const Optarg& item = options[i];
        if (item.isLongFlag()) {
            // Only help and version are added as long flags, so any long flag that is not help is
            // taken as version.
            const bool help = item.getName() == String(longFlagHelp);
            if (_operationType != OPERATION_TYPE_UNINITIALIZED) {
                throw UnexpectedOptionException(item.getName());
            }
            _operationType = help ? OPERATION_TYPE_HELP : OPERATION_TYPE_VERSION;
            continue;
        }
        if (!item.isFlag()) {
            throw UnexpectedArgumentException(item.Value());
        }
        // The name of a short flag is its single option letter.
        const char letter = static_cast<char>(item.getName()[0]);
        if (letter == flagVerbose) {
            // isSet counts occurrences, so a second -v is refused even though it would change
            // nothing.
            if (options.isSet(flagVerbose) > 1) {
                throw DuplicateOptionException(flagVerbose);
            }
            _verbose = true;
            continue;
        }
        if (letter == flagConfigFile) {
            if (_operationType != OPERATION_TYPE_UNINITIALIZED) {
                throw UnexpectedOptionException(flagConfigFile);
            }
            if (options.isSet(flagConfigFile) > 1) {
                throw DuplicateOptionException(flagConfigFile);
            }
            _configFile = item.Value();
            _configFileSet = true;
            _operationType = OPERATION_TYPE_CONFIG_FILE;
            continue;
        }
        // -c, -e, -l, -p: a registration from the command line, whatever came before.
        if (options.isSet(letter) > 1) {
            throw DuplicateOptionException(letter);
        }
        switch (letter) {
        case flagCertificatePath:
            _certificatePath = item.Value();
            _certificatePathSet = true;
            break;
        case flagEndpointIP:
            _endpointIP = item.Value();
            _endpointIPSet = true;
            break;
        case flagServerLocation:
            _serverLocation = item.Value();
            _serverLocationSet = true;
            break;
        // Only -p reaches here, because the spec admits no other letters besides -f, -v and the
        // three cases above.
        default:
            _port = item.Value();
            _portSet = true;
            break;
        }
        // Each of these flags makes the operation a registration, whatever operation was set
        // before it; the Set flags then decide what is missing.
        _operationType = OPERATION_TYPE_REGISTER;
    }

    // These checks need every option to have been seen: a configuration file excludes -c, -l and
    // -p, and a registration needs -c, -l and -e, with -p defaulting to 6989. Help and version are
    // not checked.
    switch (_operationType) {
    // A command line with no operation flag at all, for example only -v, is a format error.
    case OPERATION_TYPE_UNINITIALIZED: throw CommandFormatException(String("Required arguments missing."));
    case OPERATION_TYPE_CONFIG_FILE:
        if (_certificatePathSet) {
            throw UnexpectedOptionException(flagCertificatePath);
        }
        if (_serverLocationSet) {
            throw UnexpectedOptionException(flagServerLocation);
        }
        if (_portSet) {
            throw UnexpectedOptionException(flagPort);
        }
        break;
    case OPERATION_TYPE_REGISTER:
        if (!_certificatePathSet) {
            throw MissingOptionException(flagCertificatePath);
        }
        if (!_serverLocationSet) {
            throw MissingOptionException(flagServerLocation);
        }
        if (!_portSet) {
            _port = String(defaultPort);
        }
        if (!_endpointIPSet) {
            throw MissingOptionException(flagEndpointIP);
        }
        break;
    default: break;
    }
}

// Help and version need no server. The other operations connect to the local CIM server first,
// then register each entry in turn, all through the same client.
Uint32 CIMEnrollCommand::execute(std::ostream& outPrintWriter, std::ostream&)
{
    if (_operationType == OPERATION_TYPE_HELP) {
        outPrintWriter << utf8(_usageText) << std::endl;
        return RC_SUCCESS;
    }
    if (_operationType == OPERATION_TYPE_VERSION) {
        outPrintWriter << "Version " << versionText << std::endl;
        return RC_SUCCESS;
    }
    // Reached only when setCommand has not run or did not finish, because a completed setCommand
    // leaves one of the four handled types.
    if (_operationType != OPERATION_TYPE_CONFIG_FILE && _operationType != OPERATION_TYPE_REGISTER) {
        return RC_ERROR;
    }

    CIMClient client;
    // CIMClient takes the timeout in milliseconds, so the default 200000 waits up to 200 seconds
    // for each request.
    client.setTimeout(_timeout);
    client.setRequestDefaultLanguages();
    // The connection is made before the configuration file is read, so when the server cannot be
    // reached, even a bad file ends with the connection message from runCimEnroll.
    client.connectLocal();

    // Four parallel lists: index i of each one describes entry i.
    Array<String> serverAddresses;
    Array<String> ports;
    Array<String> endpointAddresses;
    Array<String> certificatePaths;
    if (_operationType == OPERATION_TYPE_REGISTER) {
        serverAddresses.append(_serverLocation);
        ports.append(_port);
        endpointAddresses.append(_endpointIP);
        certificatePaths.append(_certificatePath);
    } else if (!_readRegConfFile(_configFile, outPrintWriter, serverAddresses, ports, endpointAddresses,
                                 certificatePaths)) {
        // The reader has already written its message to outPrintWriter, with no line end.
        outPrintWriter.flush();
        // Once cast to int in runCimEnroll this becomes -1 on two's-complement platforms, the same
        // code the exception paths there return.
        return Uint32(-1);
    }

    // Entries are registered one after another. An invalid address or port skips only that entry,
    // while an exception from a client call ends the loop and leaves earlier registrations in
    // place.
    for (Uint32 i = 0; i < serverAddresses.size(); ++i) {
        _registerEntry(client, outPrintWriter, serverAddresses[i], ports[i], endpointAddresses[i], certificatePaths[i]);
    }
    outPrintWriter << std::endl;
    return 0;
}

int runCimEnroll(CIMEnrollCommand& command, int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // The arguments come in the system's own encoding (the ANSI code page in the Windows form);
    // the command takes them as UTF-8.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(System::utf8FromSystemText(argv[i]));
    }
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) {
        // The strings stay owned by arguments, which is not resized after this point, so these
        // pointers remain valid through setCommand.
        utf8Argv.push_back(&argument[0]);
    }
    // Ends the array with a null pointer, as main's argv is.
    utf8Argv.push_back(nullptr);
    try {
        command.setCommand(static_cast<Uint32>(argc), utf8Argv.data());
    } catch (const CommandFormatException& e) {
        err << programName << ": " << e.what() << std::endl;
        err << "Use '--help' to obtain command syntax." << std::endl;
        return static_cast<int>(Command::RC_ERROR);
    }
    try {
        // When execute returns normally, its result is the exit code.
        return static_cast<int>(command.execute(out, err));
    } catch (const CannotConnectException&) {
        err << "Cannot connect to CIM Server; CIM Server may not be running." << std::endl;
    } catch (const ConnectionTimeoutException&) {
        err << "Connection timed out." << std::endl;
    } catch (const Exception& e) {
        // The message alone: a CIM server's error description already names its code
        // ("CIM_ERR_NOT_FOUND: ..."), and is given as the server wrote it, its control
        // characters made visible.
        err << "Error : " << printable(e.getMessage().getCString().str()) << std::endl;
    } catch (...) {
        err << "Unknown error" << std::endl;
    }
    out.flush();
    // Every exception path above reaches here: out is flushed and the exit code is -1.
    return -1;
}

} // namespace Pegasus
