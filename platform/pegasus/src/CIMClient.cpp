#include <Pegasus/Client/CIMClient.h>

#include "CIMMessages.h"
#include "LocalAuthentication.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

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

// A request's answer as far as the client reads it.
struct Reply {
    int status = 0;
    httplib::Headers headers;
    std::string body;
};

// Ends a request that is still running at its deadline: the socket is shut, so that the
// request fails at once whatever the server trickles.
class Watchdog {
public:
    Watchdog(httplib::Client& client, std::chrono::steady_clock::time_point deadline)
        : thread_([this, &client, deadline] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!wake_.wait_until(lock, deadline, [this] { return finished_; })) {
                  expired_ = true;
                  client.stop();
              }
          })
    {
    }
    ~Watchdog() { finish(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // True when the deadline ended the request.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        return expired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread thread_;
};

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

} // namespace

struct CIMClient::Impl {
    Uint32 timeout = DEFAULT_TIMEOUT_MILLISECONDS;
    String acceptLanguages;
    int port = 0;
    unsigned long long messageId = 0;
    // One connection, kept open between requests: the "Local" scheme authenticates a connection.
    std::unique_ptr<httplib::Client> connection;
    std::string user;
    std::string authenticationFolder;

    void open(int toPort)
    {
        port = toPort;
        connection = std::make_unique<httplib::Client>(loopback, port);
        connection->set_keep_alive(true);
        // Headers and body go out in separate writes; without this, each request of a kept
        // connection waits for the server's delayed acknowledgement.
        connection->set_tcp_nodelay(true);
        user = localauth::userName();
        authenticationFolder = localauth::folder();
    }

    void failed(httplib::Error error, bool expired) const
    {
        if (expired) {
            throw ConnectionTimeoutException(message("No answer in time from", port));
        }
        switch (error) {
        case httplib::Error::Connection: throw CannotConnectException(message("Cannot connect to", port));
        case httplib::Error::ConnectionTimeout:
            throw ConnectionTimeoutException(message("Timed out connecting to", port));
        case httplib::Error::Read:
        case httplib::Error::Write:
            throw CIMClientResponseException(message("Connection closed without an answer by", port));
        default:
            throw CIMClientResponseException(
                String((std::string("HTTP failure: ") + httplib::to_string(error)).c_str()));
        }
    }

    // One HTTP exchange that ends by the deadline, with an answer body of at most
    // MAX_ANSWER_BYTES.
    Reply exchange(const std::string& method, const char* target, const httplib::Headers& headers,
                   const std::string& body, std::chrono::steady_clock::time_point deadline) const
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw ConnectionTimeoutException(message("No answer in time from", port));
        }
        const time_t seconds = static_cast<time_t>(left.count() / 1000000);
        const time_t micros = static_cast<time_t>(left.count() % 1000000);
        connection->set_connection_timeout(seconds, micros);
        connection->set_read_timeout(seconds, micros);
        connection->set_write_timeout(seconds, micros);

        httplib::Request request;
        request.method = method;
        request.path = target;
        request.headers = headers;
        request.body = body;
        Reply reply;
        bool tooLarge = false;
        request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
            if (size > MAX_ANSWER_BYTES - reply.body.size()) {
                tooLarge = true;
                return false;
            }
            reply.body.append(data, size);
            return true;
        };
        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        Watchdog watchdog(*connection, deadline);
        const bool sent = connection->send(request, response, error);
        // A socket time-out at the deadline is the deadline too.
        const bool expired = watchdog.finish() || std::chrono::steady_clock::now() >= deadline;
        if (tooLarge) {
            connection->stop();
            throw CIMClientResponseException(String(
                (std::string("The answer is larger than ") + std::to_string(MAX_ANSWER_BYTES) + " bytes").c_str()));
        }
        if (!sent) {
            failed(error, expired);
        }
        reply.status = response.status;
        reply.headers = response.headers;
        return reply;
    }

    // An exchange authenticated with the "Local" scheme: every request names the user; a
    // challenge is answered once, on the same connection, when it names a file in the
    // server's local-authentication folder.
    Reply authenticated(const std::string& method, const char* target, httplib::Headers headers,
                        const std::string& body) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        headers.emplace("PegasusAuthorization", "Local \"" + user + "\"");
        Reply reply = exchange(method, target, headers, body, deadline);
        std::string path;
        std::string challenge;
        const auto offered = reply.headers.find("WWW-Authenticate");
        if (reply.status != 401 || offered == reply.headers.end() || !challengePath(offered->second, path) ||
            !localauth::readChallenge(authenticationFolder, path, challenge)) {
            return reply;
        }
        headers.erase("PegasusAuthorization");
        headers.emplace("PegasusAuthorization", "Local \"" + user + ":" + path + ":" + challenge + "\"");
        return exchange(method, target, headers, body, deadline);
    }

    std::string post(const cimxml::Request& request) const
    {
        if (port == 0) {
            throw NotConnectedException();
        }
        httplib::Headers headers{{"CIMOperation", "MethodCall"},
                                 {"CIMMethod", request.cimMethod},
                                 {"CIMObject", request.cimObject},
                                 {"Content-Type", "application/xml; charset=\"utf-8\""}};
        if (acceptLanguages.size() != 0) {
            headers.emplace("Accept-Language", acceptLanguages.getCString().str());
        }
        const Reply reply = authenticated("POST", "/cimom", headers, request.body);
        if (reply.status != 200) {
            std::string text = "HTTP status " + std::to_string(reply.status);
            const auto error = reply.headers.find("CIMError");
            if (error != reply.headers.end()) {
                text += ", CIMError: " + error->second;
            }
            throw CIMClientResponseException(String(text.c_str()));
        }
        return reply.body;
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
    impl_->open(port);
    // The connection is made (and authenticated) now, so that a missing server shows before any
    // operation; what the server answers to OPTIONS does not matter.
    try {
        impl_->authenticated("OPTIONS", "*", httplib::Headers(), std::string());
    } catch (const CIMClientResponseException&) {
    } catch (...) {
        impl_->port = 0;
        impl_->connection.reset();
        throw;
    }
}

void CIMClient::disconnect()
{
    impl_->port = 0;
    impl_->connection.reset();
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
