// Test support: a CIM-XML server on 127.0.0.1 (a free port) that records every request, reads
// it as a CIM-XML operation request, and answers as the test scripts it. Like the CIM server with
// its default settings, it serves only connections that passed its "Local" authentication (a 401
// challenge on the first request of a connection), and answers a request of no CIM operation
// (OPTIONS) with 400 Bad Request without a length, holding the connection open.
#ifndef PEGASUS_TESTING_CIMTESTSERVER_H
#define PEGASUS_TESTING_CIMTESTSERVER_H

#include <Pegasus/Common/CIMInstance.h>
#include <Pegasus/Common/Exception.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Pegasus {

struct RecordedParameter {
    std::string name;
    std::string paramType; // PARAMTYPE; empty when the request gave none
    std::string value;     // the VALUE text
};

struct RecordedRequest {
    std::string httpMethod; // "POST" for operations
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool authenticated = false; // served: the connection had passed the "Local" scheme
    int remotePort = 0;         // the client's port: the same for requests of one connection

    // The operation as read from the body; problem names what breaks the CIM-XML rules (empty
    // when the request is a well-formed simple operation request matching its headers).
    std::string problem;
    std::string operation;                                 // CreateInstance, or the extrinsic method's name
    std::string nameSpace;                                 // from LOCALNAMESPACEPATH
    CIMInstance newInstance;                               // CreateInstance: the NewInstance parameter
    std::string className;                                 // extrinsic: the class of the path
    std::vector<std::pair<std::string, std::string>> keys; // extrinsic: key bindings, in order
    std::vector<RecordedParameter> parameters;             // extrinsic: PARAMVALUE, in order

    std::string header(const std::string& lowerCaseName) const;
};

class CIMTestServer {
public:
    struct Answer {
        enum Kind { Success, Error, Stall, Raw, Trickle, Flood } kind = Success;
        CIMStatusCode code = CIM_ERR_SUCCESS; // Error
        std::string description;              // Error
        // Stall: wait this long, then close with no answer. Trickle: send a chunked body of one
        // blank every interval for this long, then close without ending it.
        std::chrono::milliseconds stall{0};
        std::chrono::milliseconds interval{0}; // Trickle
        std::size_t floodBytes = 0;            // Flood: a chunked body of this many blanks
        int httpStatus = 200;                  // Raw
        std::string body;                      // Raw
    };

    CIMTestServer();
    ~CIMTestServer();
    CIMTestServer(const CIMTestServer&) = delete;
    CIMTestServer& operator=(const CIMTestServer&) = delete;

    int port() const { return port_; }
    // Makes CIMClient::connectLocal of this process connect to this server (QV_CIMSERVER_PORT),
    // and its challenges be looked for in the server's own folder (QV_CIMSERVER_LOCALAUTH_DIR).
    void useAsLocalServer() const;
    // The folder of the challenge files.
    std::string authenticationFolder() const;

    // Answers to the next operation requests, in order; once they run out, every operation
    // succeeds: CreateInstance with the path of the new instance (its class and, as keys, the
    // properties named SystemCreationClassName, SystemName, CreationClassName, Name, Filter and
    // Handler), a method with the uint32 value 0. OPTIONS requests are recorded and take no
    // scripted answer.
    void script(const std::vector<Answer>& answers);
    static Answer error(CIMStatusCode code, const std::string& description = std::string());
    static Answer stall(std::chrono::milliseconds time);
    static Answer raw(int httpStatus, const std::string& body);
    static Answer trickle(std::chrono::milliseconds interval, std::chrono::milliseconds time);
    static Answer flood(std::size_t bytes);

    // The "Local" scheme: a request with PegasusAuthorization: Local "<user>" gets 401 with
    // WWW-Authenticate: Local "<file>", a new file in the challenge folder that holds a random
    // text and that only this user may read; a request with Local "<user>:<file>:<text>" of a
    // challenge, on that connection or another, authenticates its connection. Anything else gets
    // 401 without a challenge. The challenge folder is the server's own, or folder from now on.
    void requireLocalAuthentication(const std::string& folder);
    // A hostile server: its challenges name path, a file it did not write.
    void challengeWith(const std::string& path);
    // The challenges sent so far: the file's path and its text.
    std::vector<std::pair<std::string, std::string>> challenges() const;

    // The operation requests (POST) served so far (not those refused for authentication).
    std::vector<RecordedRequest> requests() const;
    // Every HTTP request received, OPTIONS and refused ones included.
    std::vector<RecordedRequest> allRequests() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    int port_ = 0;
};

// Sets (value not null) or removes an environment variable of this process.
void setTestEnvironment(const char* name, const char* value);

// The path that the server gives back for a created instance (see CIMTestServer::script).
CIMObjectPath testServerPathOf(const CIMInstance& instance);

} // namespace Pegasus

#endif
