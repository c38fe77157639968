// The CIM server's setup under the agent's root: directories, certificate details, private key,
// signing request, self-signed certificate, provider directory; and the machine's host name.
#ifndef CIMSRVSETUP_SERVERSETUP_H
#define CIMSRVSETUP_SERVERSETUP_H

#include <qv/win32_setup.h>

#include <string>
#include <vector>

namespace cimsrvsetup {

// One run of the OpenSSL program: the program's absolute path, its arguments, and the command
// as the setup log shows it.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    std::string text() const;
};

// Runs the command in the working directory with the given standard input and waits for its
// end. False (logged) when it cannot be started or watched; otherwise its exit code.
bool RunProcess(const Command& command, const std::string& workingDirectory, const qv::win32::InputFile* standardInput,
                unsigned long& exitCode, qv::win32::ErrorCode& error);

// What one line of the agent's property file says about sslBackwardCompatibility.
enum class CompatibilityLine { Skip, Stop, True, False };
CompatibilityLine ParseCompatibilityLine(const std::string& line);

// Prepares the CIM server under the root; reports through the setup log only.
void ConfigureServer(const std::string& root, const std::string& serverName);

// The host name, or an error text, into the buffer of size characters (always NUL-ended).
void GetServerName(char* buffer, int size);

} // namespace cimsrvsetup

#endif
