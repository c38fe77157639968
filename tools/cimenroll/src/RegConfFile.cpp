// The RegConfFile: one management server a line, "ServerAddr Endpoint-IP CertFilePath [Port]",
// blank lines and lines whose first non-blank character is '#' ignored.
#include "CIMEnrollCommand.h"

#include <Pegasus/Common/System.h>
#include <qv/readfile.h>

#include <sstream>
#include <string>

namespace Pegasus {

namespace {

const char* const defaultPort = "6989";
const char* const missingTokenMessage = "Invalid RegConfFile. Format is \"HostAddr Endpoint-IP CertFilePath [Port]\"";
const char* const extraTokenMessage = "Invalid RegConfFile. Format is \"ServerAddr Endpoint-IP CertFilePath [Port]\"";
// A file that stops reading part way, or that is no regular file (a folder, a FIFO) or larger
// than the bound, registers nothing.
const char* const readFailedMessage = "Failed to read RegConfFile";

// The six ASCII white-space characters; nothing above 127 is white space.
bool isSpace(Char16 c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

void skipSpace(const Char16*& cursor, const Char16* end)
{
    while (cursor != end && isSpace(*cursor)) {
        ++cursor;
    }
}

} // namespace

Boolean CIMEnrollCommand::_readLine(std::istream& in, String& line)
{
    std::string bytes;
    if (!std::getline(in, bytes) && bytes.empty()) {
        return false;
    }
    // The line's bytes are in the system's own encoding (the ANSI code page in the Windows form).
    std::string const text = System::utf8FromSystemText(bytes);
    line = String(text.data(), static_cast<Uint32>(text.size()));
    return true;
}

Boolean CIMEnrollCommand::_nextToken(const Char16*& cursor, const Char16* end, String& token)
{
    skipSpace(cursor, end);
    if (cursor == end) {
        return false;
    }
    const Char16* const start = cursor;
    while (cursor != end && !isSpace(*cursor)) {
        ++cursor;
    }
    token.append(start, static_cast<Uint32>(cursor - start));
    return true;
}

Boolean CIMEnrollCommand::readRegConf(std::istream& in, std::ostream& out, Array<String>& serverAddresses,
                                      Array<String>& ports, Array<String>& endpointAddresses,
                                      Array<String>& certificatePaths)
{
    // Entries are gathered aside: an invalid line anywhere registers nothing of the file.
    Array<String> servers;
    Array<String> portTexts;
    Array<String> endpoints;
    Array<String> certificates;
    String line;
    while (_readLine(in, line)) {
        const Char16* cursor = line.getChar16Data();
        const Char16* const end = cursor + line.size();
        skipSpace(cursor, end);
        if (cursor == end || *cursor == u'#') {
            continue;
        }
        String server;
        String endpoint;
        String certificate;
        if (!_nextToken(cursor, end, server) || !_nextToken(cursor, end, endpoint) ||
            !_nextToken(cursor, end, certificate)) {
            out << missingTokenMessage;
            return false;
        }
        String port;
        if (!_nextToken(cursor, end, port)) {
            port = String(defaultPort);
        }
        skipSpace(cursor, end);
        if (cursor != end) {
            out << extraTokenMessage;
            return false;
        }
        servers.append(server);
        portTexts.append(port);
        endpoints.append(endpoint);
        certificates.append(certificate);
    }
    if (in.bad()) {
        out << readFailedMessage;
        return false;
    }
    for (Uint32 i = 0; i < servers.size(); ++i) {
        serverAddresses.append(servers[i]);
        ports.append(portTexts[i]);
        endpointAddresses.append(endpoints[i]);
        certificatePaths.append(certificates[i]);
    }
    return true;
}

Boolean CIMEnrollCommand::_readRegConfFile(const String& fileName, std::ostream& out, Array<String>& serverAddresses,
                                           Array<String>& ports, Array<String>& endpointAddresses,
                                           Array<String>& certificatePaths)
{
    // A configuration file is small: what is not a regular file, or is larger than this, is not
    // read. It is found as the user named it, through links.
    constexpr std::size_t maximumRegConfFile = 1024u * 1024u;
    std::string const path = fileName.getCString().str();
    std::string text;
    std::string reason;
    switch (qv::readRegularFile(path, maximumRegConfFile, text, reason, qv::Links::Followed)) {
    case qv::ReadResult::Read: break;
    case qv::ReadResult::Missing:
    case qv::ReadResult::CannotOpen: out << "Failed to open RegConfFile : " << path; return false;
    case qv::ReadResult::Refused: out << readFailedMessage; return false;
    }
    std::istringstream in(text);
    return readRegConf(in, out, serverAddresses, ports, endpointAddresses, certificatePaths);
}

} // namespace Pegasus
