// Test support: a server on 127.0.0.1 (a free port) that plays a test's script on every
// connection it accepts, writing the bytes the script gives when it gives them: for answers that
// no well-behaved server sends (trickled, endless, held open).
#ifndef PEGASUS_TESTING_RAWTESTSERVER_H
#define PEGASUS_TESTING_RAWTESTSERVER_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Pegasus {

class RawTestServer {
public:
    class Connection {
    public:
        // The next request, head and body (by its Content-Length), as received; empty when the
        // client has closed the connection or the server stops.
        std::string readRequest();
        // The head of the next request, up to and with its empty line, as received; the body
        // is left unread. Empty as for readRequest.
        std::string readHead();
        // Ends the connection now (the script may go on, to tell the test so).
        void close();
        // Sends bytes; false once the client is gone or the server stops.
        bool send(const std::string& bytes);
        // Waits; false when the server stops first.
        bool pause(std::chrono::milliseconds time);
        // Holds the connection open, sending nothing, until the server stops.
        void hold();

        struct Impl;
        explicit Connection(Impl& impl) : impl_(impl) {}

    private:
        Impl& impl_;
    };
    using Script = std::function<void(Connection&)>;

    explicit RawTestServer(Script script);
    ~RawTestServer();
    RawTestServer(const RawTestServer&) = delete;
    RawTestServer& operator=(const RawTestServer&) = delete;

    int port() const { return port_; }
    // Makes CIMClient::connectLocal of this process connect to this server (QV_CIMSERVER_PORT).
    void useAsLocalServer() const;
    // Every request read so far, in order.
    std::vector<std::string> requests() const;
    // The connections accepted so far.
    int connections() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    int port_ = 0;
};

} // namespace Pegasus

#endif
