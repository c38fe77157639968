// A CIM client: CIM operations as CIM-XML messages (DSP0201) over HTTP (DSP0200), to the CIM
// server on this machine.
#ifndef PEGASUS_CLIENT_CIMCLIENT_H
#define PEGASUS_CLIENT_CIMCLIENT_H

#include <Pegasus/Common/CIMInstance.h>
#include <Pegasus/Common/CIMParamValue.h>

#include <cstddef>
#include <memory>

namespace Pegasus {

// The CIM server refused the connection, or there is none at the address.
class PEGASUS_COMMON_API CannotConnectException : public Exception {
public:
    explicit CannotConnectException(const String& message);
};

// The CIM server did not answer within the client's time-out (the whole answer included).
class PEGASUS_COMMON_API ConnectionTimeoutException : public Exception {
public:
    explicit ConnectionTimeoutException(const String& message);
};

// An operation on a client that is not connected.
class PEGASUS_COMMON_API NotConnectedException : public Exception {
public:
    NotConnectedException();
};

// The CIM server answered with an HTTP status other than 200, with a message that is no CIM-XML
// response to the request or that breaks HTTP, with a head of more than 65536 bytes or 100
// lines, or with a body of more than MAX_ANSWER_BYTES.
class PEGASUS_COMMON_API CIMClientResponseException : public Exception {
public:
    explicit CIMClientResponseException(const String& message);
};

class PEGASUS_COMMON_API CIMClient {
public:
    // Milliseconds that one operation may take, from its connection to the end of the answer
    // (an authentication challenge included), unless told otherwise.
    static constexpr Uint32 DEFAULT_TIMEOUT_MILLISECONDS = 20000;
    // The largest answer body a client reads.
    static constexpr std::size_t MAX_ANSWER_BYTES = 16 * 1024 * 1024;
    // The CIM server's HTTP port on this machine, unless QV_CIMSERVER_PORT names another.
    static constexpr Uint32 DEFAULT_LOCAL_PORT = 5988;

    CIMClient();
    ~CIMClient();
    CIMClient(const CIMClient&) = delete;
    CIMClient& operator=(const CIMClient&) = delete;

    Uint32 getTimeout() const;
    void setTimeout(Uint32 timeoutMilliseconds);

    // Requests name the languages of this process's locale (LC_ALL, LC_MESSAGES, LANG) in
    // Accept-Language; none for the C locale or no setting.
    void setRequestDefaultLanguages();
    // The Accept-Language text of the requests (empty: none).
    const String& getRequestAcceptLanguages() const;

    // Connects to the CIM server on the loopback address (127.0.0.1) at DEFAULT_LOCAL_PORT, or
    // at the port that QV_CIMSERVER_PORT names (1 to 65535): the TCP connection only, no request.
    // Throws CannotConnectException when nothing accepts there and ConnectionTimeoutException
    // when the connection is not made in time. Requests authenticate the calling user with the
    // CIM server's "Local" scheme: each names the user (PegasusAuthorization: Local "<user>"); a
    // challenge (401 with WWW-Authenticate: Local "<file>") is answered on the same connection
    // (a new one if the server closed it) with the file's text when the file lies in the
    // server's local-authentication folder (QV_CIMSERVER_LOCALAUTH_DIR, or the server's
    // default), and not answered otherwise.
    void connectLocal();
    void disconnect();

    // Each operation throws NotConnectedException before connectLocal, CIMException with the
    // server's code and description for an ERROR answer, ConnectionTimeoutException when no answer comes in
    // time, CannotConnectException when the server cannot be reached and
    // CIMClientResponseException for an answer that is not a CIM-XML response.

    // Returns the path of the new instance, as the server gives it.
    CIMObjectPath createInstance(const CIMNamespaceName& nameSpace, const CIMInstance& newInstance);

    // Invokes an extrinsic method on an instance (path with keys) or a class (path without);
    // returns the method's value and fills outParameters.
    CIMValue invokeMethod(const CIMNamespaceName& nameSpace, const CIMObjectPath& instanceName,
                          const CIMName& methodName, const Array<CIMParamValue>& inParameters,
                          Array<CIMParamValue>& outParameters);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Pegasus

#endif
