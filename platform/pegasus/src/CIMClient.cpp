#include <Pegasus/Client/CIMClient.h>

#include "CIMMessages.h"
#include "HttpAnswer.h"
#include "LocalAuthentication.h"

#include <qv/loopback.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Pegasus {

CannotConnectException::CannotConnectException(const String& message) : Exception(message) {}

ConnectionTimeoutException::ConnectionTimeoutException(const String& message) : Exception(message) {}

NotConnectedException::NotConnectedException() : Exception(String("The client is not connected")) {}

CIMClientResponseException::CIMClientResponseException(const String& message) : Exception(message) {}

namespace {

const char* const loopback = "127.0.0.1";

// A port text of digits only, 1 to 65535; 0 otherwise.
int portNumber(const char* text)
{
    long value = 0;
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > 65535) {
            return 0;
        }
        value = value * 10 + (*p - '0');
    }
    return value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

// "en_US.UTF-8" or "de_DE@euro" as "en-US", "de-DE"; empty for C, POSIX and anything that is
// not letters and digits.
std::string languageTag(const char* locale)
{
    std::string text = locale == nullptr ? "" : locale;
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") {
        return std::string();
    }
    for (char& c : text) {
        if (c == '_') {
            c = '-';
        } else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) {
            return std::string();
        }
    }
    return text;
}

String message(const char* text, int port)
{
    return String((std::string(text) + " " + loopback + ":" + std::to_string(port)).c_str());
}

// The path that a "Local" challenge names: WWW-Authenticate: Local "<path>".
bool challengePath(const std::string& header, std::string& path)
{
    std::string const scheme = "Local";
    if (header.compare(0, scheme.size(), scheme) != 0) {
        return false;
    }
    std::string::size_type const open = header.find_first_not_of(' ', scheme.size());
    if (open == std::string::npos || open == scheme.size() || header[open] != '"' || header.back() != '"' ||
        header.size() - open < 3) {
        return false;
    }
    path = header.substr(open + 1, header.size() - open - 2);
    return path.find('"') == std::string::npos;
}

using Headers = std::vector<std::pair<std::string, std::string>>;
using Clock = qv::loopback::Clock;

// A request as it goes out: POST, the target, Host, the headers, Content-Length and the body.
// A header value with a control character (a line break would start a header of its own) is
// refused.
std::string requestText(const char* target, int port, const Headers& headers, const std::string& body)
{
    std::string text =
        std::string("POST ") + target + " HTTP/1.1\r\nHost: " + loopback + ":" + std::to_string(port) + "\r\n";
    for (const auto& h : headers) {
        for (char c : h.second) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                throw Exception(String(("A request header holds a control character: " + h.first).c_str()));
            }
        }
        text += h.first + ": " + h.second + "\r\n";
    }
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

struct CIMClient::Impl {
    Uint32 timeout = DEFAULT_TIMEOUT_MILLISECONDS;
    String acceptLanguages;
    int port = 0;
    unsigned long long messageId = 0;
    // One connection, kept open between requests: the "Local" scheme authenticates a connection.
    qv::loopback::Socket connection;
    std::string user;
    std::string authenticationFolder;

    void connect(Clock::time_point deadline)
    {
        switch (connection.connect(port, deadline)) {
        case qv::loopback::Status::Done: return;
        case qv::loopback::Status::TimedOut: throw ConnectionTimeoutException(message("Timed out connecting to", port));
        default: throw CannotConnectException(message("Cannot connect to", port));
        }
    }

    // One request and its answer, ended by the deadline whatever the server sends. The request
    // goes on the open connection, or on a new one; when the server has closed a kept
    // connection before answering, it goes once more on a new one.
    http::Answer exchange(const std::string& request, Clock::time_point deadline)
    {
        for (int attempt = 0;; ++attempt) {
            const bool reused = connection.isOpen();
            if (!reused) {
                connect(deadline);
            }
            const qv::loopback::Status sent = connection.sendAll(request.data(), request.size(), deadline);
            if (sent == qv::loopback::Status::TimedOut) {
                connection.close();
                throw ConnectionTimeoutException(message("No answer in time from", port));
            }
            http::AnswerReader reader(
                [this, deadline](char* data, std::size_t size) {
                    std::size_t received = 0;
                    switch (connection.receive(data, size, received, deadline)) {
                    case qv::loopback::Status::Done: return received;
                    case qv::loopback::Status::TimedOut:
                        throw ConnectionTimeoutException(message("No answer in time from", port));
                    default: return std::size_t(0);
                    }
                },
                MAX_ANSWER_BYTES);
            try {
                if (sent != qv::loopback::Status::Done) {
                    throw http::AnswerError("not sent");
                }
                http::Answer answer = reader.read();
                if (!answer.keepsOpen) {
                    connection.close();
                }
                return answer;
            } catch (const http::AnswerError& e) {
                connection.close();
                if (reader.received() == 0) {
                    if (reused && attempt == 0) {
                        continue;
                    }
                    throw CIMClientResponseException(message("Connection closed without an answer by", port));
                }
                throw CIMClientResponseException(String(e.what()));
            } catch (...) {
                connection.close();
                throw;
            }
        }
    }

    // A request authenticated with the "Local" scheme: every request names the user; a
    // challenge is answered once, on the same connection while the server keeps it, when it
    // names a file in the server's local-authentication folder. One deadline covers the request,
    // the challenge and its answer.
    http::Answer authenticated(const char* target, Headers headers, const std::string& body)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
        headers.emplace_back("PegasusAuthorization", "Local \"" + user + "\"");
        http::Answer answer = exchange(requestText(target, port, headers, body), deadline);
        std::string path;
        std::string challenge;
        const std::string* const offered = answer.header("WWW-Authenticate");
        if (http::effectiveStatus(answer.status) != 401 || offered == nullptr || !challengePath(*offered, path) ||
            !localauth::readChallenge(authenticationFolder, path, challenge)) {
            return answer;
        }
        headers.back().second = "Local \"" + user + ":" + path + ":" + challenge + "\"";
        return exchange(requestText(target, port, headers, body), deadline);
    }

    std::string post(const cimxml::Request& request)
    {
        if (port == 0) {
            throw NotConnectedException();
        }
        Headers headers{{"CIMOperation", "MethodCall"},
                        {"CIMMethod", request.cimMethod},
                        {"CIMObject", request.cimObject},
                        {"Content-Type", "application/xml; charset=\"utf-8\""}};
        if (acceptLanguages.size() != 0) {
            headers.emplace_back("Accept-Language", acceptLanguages.getCString().str());
        }
        const http::Answer answer = authenticated("/cimom", headers, request.body);
        if (http::effectiveStatus(answer.status) != 200) {
            std::string text = "HTTP status " + std::to_string(answer.status);
            if (const std::string* const error = answer.header("CIMError")) {
                text += ", CIMError: " + *error;
            }
            throw CIMClientResponseException(String(text.c_str()));
        }
        return answer.body;
    }
};

CIMClient::CIMClient() : impl_(std::make_unique<Impl>()) {}

CIMClient::~CIMClient() = default;

Uint32 CIMClient::getTimeout() const
{
    return impl_->timeout;
}

void CIMClient::setTimeout(Uint32 timeoutMilliseconds)
{
    impl_->timeout = timeoutMilliseconds;
}

void CIMClient::setRequestDefaultLanguages()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* const value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            impl_->acceptLanguages = String(languageTag(value).c_str());
            return;
        }
    }
    impl_->acceptLanguages = String();
}

const String& CIMClient::getRequestAcceptLanguages() const
{
    return impl_->acceptLanguages;
}

void CIMClient::connectLocal()
{
    int port = static_cast<int>(DEFAULT_LOCAL_PORT);
    if (const char* const setting = std::getenv("QV_CIMSERVER_PORT")) {
        port = portNumber(setting);
        if (port == 0) {
            throw CannotConnectException(String("QV_CIMSERVER_PORT is not a port number (1 to 65535)"));
        }
    }
    // Only the connection is made now, so that a missing server shows before any operation; the
    // first operation authenticates it. (A CIM server answers an HTTP request of no operation,
    // such as OPTIONS, with an error that it may hold open.)
    impl_->connection.close();
    impl_->port = port;
    try {
        impl_->connect(Clock::now() + std::chrono::milliseconds(impl_->timeout));
    } catch (...) {
        impl_->port = 0;
        throw;
    }
    impl_->user = localauth::userName();
    impl_->authenticationFolder = localauth::folder();
}

void CIMClient::disconnect()
{
    impl_->port = 0;
    impl_->connection.close();
}

CIMObjectPath CIMClient::createInstance(const CIMNamespaceName& nameSpace, const CIMInstance& newInstance)
{
    std::string const id = std::to_string(++impl_->messageId);
    std::string const body = impl_->post(cimxml::createInstanceRequest(id, nameSpace, newInstance));
    return cimxml::readCreateInstanceResponse(body, id);
}

CIMValue CIMClient::invokeMethod(const CIMNamespaceName& nameSpace, const CIMObjectPath& instanceName,
                                 const CIMName& methodName, const Array<CIMParamValue>& inParameters,
                                 Array<CIMParamValue>& outParameters)
{
    std::string const id = std::to_string(++impl_->messageId);
    std::string const body =
        impl_->post(cimxml::invokeMethodRequest(id, nameSpace, instanceName, methodName, inParameters));
    return cimxml::readInvokeMethodResponse(body, id, methodName, outParameters);
}

} // namespace Pegasus
