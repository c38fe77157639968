// cimenroll: registers this agent with management servers through the CIM server on this
// machine. The command class parses the command line and carries out the chosen operation.
#ifndef CIMENROLL_CIMENROLLCOMMAND_H
#define CIMENROLL_CIMENROLLCOMMAND_H

#include <Pegasus/Cli/Command.h>
#include <Pegasus/Client/CIMClient.h>
#include <Pegasus/Common/XmlWriter.h>

#include <istream>
#include <ostream>

namespace Pegasus {

class CIMEnrollCommand : public Command {
public:
    enum OperationType : Uint32 {
        OPERATION_TYPE_UNINITIALIZED = 0,
        OPERATION_TYPE_CONFIG_FILE = 1, // -f
        OPERATION_TYPE_REGISTER = 2,    // -c, -e, -l, -p
        OPERATION_TYPE_HELP = 3,        // --help
        OPERATION_TYPE_VERSION = 4      // --version
    };

    CIMEnrollCommand();
    ~CIMEnrollCommand() override;

    void setCommand(Uint32 argc, char* argv[]) override;
    // All output goes to outPrintWriter; returns 0, or Uint32(-1) when the RegConfFile cannot
    // be used. Client and file exceptions leave it.
    Uint32 execute(std::ostream& outPrintWriter, std::ostream& errPrintWriter) override;

    // The RegConfFile reader over a stream: appends one entry per data line to the four lists
    // and returns true, or writes the message of the first invalid line to out and returns
    // false (the lists are then left as they were).
    static Boolean readRegConf(std::istream& in, std::ostream& out, Array<String>& serverAddresses,
                               Array<String>& ports, Array<String>& endpointAddresses, Array<String>& certificatePaths);

private:
    friend struct CIMEnrollCommandTestAccess;

    Boolean _readRegConfFile(const String& fileName, std::ostream& out, Array<String>& serverAddresses,
                             Array<String>& ports, Array<String>& endpointAddresses, Array<String>& certificatePaths);
    static Boolean _readLine(std::istream& in, String& line);
    static Boolean _nextToken(const Char16*& cursor, const Char16* end, String& token);

    // Endpoint registration.
    void _registerEntry(CIMClient& client, std::ostream& out, const String& serverAddress, const String& port,
                        const String& endpointAddress, const String& certificatePath);
    String _addCertificate(CIMClient& client, const String& certificatePath, std::ostream& out);
    static Buffer _loadFile(const String& path);
    void _registerSubscription(CIMClient& client, const String& serverAddress, const String& port, Boolean verbose,
                               std::ostream& out);
    static CIMObjectPath _createFilterInstance(CIMClient& client, const String& serverAddress, const String& query);
    static CIMObjectPath _createHandlerInstance(CIMClient& client, const String& serverAddress,
                                                const String& destination);
    static CIMObjectPath _createSubscriptionInstance(CIMClient& client, const CIMObjectPath& filterPath,
                                                     const CIMObjectPath& handlerPath);
    static CIMObjectPath _buildFilterPath(const String& serverAddress);
    static CIMObjectPath _buildHandlerPath(const String& serverAddress);

    String _configFile;
    Boolean _configFileSet = false;
    String _serverLocation;
    Boolean _serverLocationSet = false;
    String _certificatePath;
    Boolean _certificatePathSet = false;
    String _port;
    Boolean _portSet = false;
    String _endpointIP;
    Boolean _endpointIPSet = false;
    Uint32 _timeout = 200000;
    Uint32 _operationType = OPERATION_TYPE_UNINITIALIZED;
    Boolean _verbose = false;
    String _usageText;
};

// What main does: sets the command line, executes, and reports failures on err as the program
// does; returns the process's exit code (-1 for the failures of execute).
int runCimEnroll(CIMEnrollCommand& command, int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace Pegasus

#endif
