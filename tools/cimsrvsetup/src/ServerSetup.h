// The CIM server's setup under the agent's root: directories, certificate details, private key,
// signing request, self-signed certificate, provider directory; and the machine's host name.
#ifndef CIMSRVSETUP_SERVERSETUP_H
#define CIMSRVSETUP_SERVERSETUP_H

#include <qv/win32_setup.h>

#include <string>
#include <vector>

namespace cimsrvsetup
{

// One run of the OpenSSL program: the program's absolute path, its arguments, and the command
// as the setup log shows it.
struct Command
{
    std::string program;
    std::vector<std::string> arguments;
    std::string text() const;
};

// Runs the command in the working directory with the given standard input and waits for its
// end. False (logged) when it cannot be started or watched; otherwise its exit code.
bool RunProcess(Command const& command, std::string const& workingDirectory,
    qv::win32::InputFile const* standardInput, unsigned long& exitCode, qv::win32::ErrorCode& error);

// What one line of the agent's property file says about sslBackwardCompatibility.
enum class CompatibilityLine { Skip, Stop, True, False };
CompatibilityLine ParseCompatibilityLine(std::string const& line);

// Prepares the CIM server under the root; reports through the setup log only.
void ConfigureServer(std::string const& root, std::string const& serverName);

// The host name, or an error text, into the buffer of size characters (always NUL-ended).
void GetServerName(char* buffer, int size);

} // namespace cimsrvsetup

#endif
