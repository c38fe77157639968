#include <Pegasus/Client/CIMClient.h>

#include "CIMMessages.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <string>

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

} // namespace

struct CIMClient::Impl {
    Uint32 timeout = DEFAULT_TIMEOUT_MILLISECONDS;
    String acceptLanguages;
    int port = 0;
    unsigned long long messageId = 0;

    httplib::Client client() const
    {
        httplib::Client c(loopback, port);
        const time_t seconds = static_cast<time_t>(timeout / 1000);
        const time_t micros = static_cast<time_t>((timeout % 1000) * 1000);
        c.set_connection_timeout(seconds, micros);
        c.set_read_timeout(seconds, micros);
        c.set_write_timeout(seconds, micros);
        c.set_keep_alive(false);
        return c;
    }

    void failed(httplib::Error error, std::chrono::steady_clock::duration elapsed) const
    {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        switch (error) {
        case httplib::Error::Connection: throw CannotConnectException(message("Cannot connect to", port));
        case httplib::Error::ConnectionTimeout:
            throw ConnectionTimeoutException(message("Timed out connecting to", port));
        case httplib::Error::Read:
        case httplib::Error::Write:
            if (waited >= static_cast<long long>(timeout)) {
                throw ConnectionTimeoutException(message("No answer in time from", port));
            }
            throw CIMClientResponseException(message("Connection closed without an answer by", port));
        default:
            throw CIMClientResponseException(
                String((std::string("HTTP failure: ") + httplib::to_string(error)).c_str()));
        }
    }

    std::string post(const cimxml::Request& request) const
    {
        if (port == 0) {
            throw NotConnectedException();
        }
        httplib::Headers headers{
            {"CIMOperation", "MethodCall"}, {"CIMMethod", request.cimMethod}, {"CIMObject", request.cimObject}};
        if (acceptLanguages.size() != 0) {
            headers.emplace("Accept-Language", acceptLanguages.getCString().str());
        }
        httplib::Client c = client();
        const auto started = std::chrono::steady_clock::now();
        httplib::Result result = c.Post("/cimom", headers, request.body, "application/xml; charset=\"utf-8\"");
        if (!result) {
            failed(result.error(), std::chrono::steady_clock::now() - started);
        }
        if (result->status != 200) {
            std::string text = "HTTP status " + std::to_string(result->status);
            if (result->has_header("CIMError")) {
                text += ", CIMError: " + result->get_header_value("CIMError");
            }
            throw CIMClientResponseException(String(text.c_str()));
        }
        return result->body;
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
    impl_->port = port;
    // The connection is made now, so that a missing server shows before any operation.
    httplib::Client c = impl_->client();
    const auto started = std::chrono::steady_clock::now();
    httplib::Result const result = c.Options("*");
    if (!result) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        const bool closed = (result.error() == httplib::Error::Read || result.error() == httplib::Error::Write) &&
                            elapsed < std::chrono::milliseconds(impl_->timeout);
        if (!closed) {
            impl_->port = 0;
            impl_->failed(result.error(), elapsed);
        }
    }
}

void CIMClient::disconnect()
{
    impl_->port = 0;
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
