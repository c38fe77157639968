// TCP connections on the loopback address (127.0.0.1), every call bounded by a deadline: a
// connection is made, written and read without ever blocking past the deadline, however the
// peer behaves. The same in both forms (Winsock 2 in the Windows form, POSIX sockets on Linux).
#ifndef QV_LOOPBACK_H
#define QV_LOOPBACK_H

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qv {
namespace loopback {

using Clock = std::chrono::steady_clock;

enum class Status {
    Done,     // the call did what it was asked
    Refused,  // nothing accepts connections at the port
    TimedOut, // the deadline came first
    Closed,   // the peer ended the connection (reading: no more bytes will come)
    Failed,   // any other failure of the system
};

// One socket, closed when the object goes.
class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool isOpen() const;
    void close();

    // Connects to 127.0.0.1:port.
    Status connect(int port, Clock::time_point deadline);
    // Sends all size bytes; sent, when given, tells how many went before the call ended (some may
    // have gone when it returns TimedOut, Closed or Failed).
    Status sendAll(const char* data, std::size_t size, Clock::time_point deadline, std::size_t* sent = nullptr);
    // Receives between 1 and size bytes into data (received tells how many); Closed when the
    // peer has ended the connection.
    Status receive(char* data, std::size_t size, std::size_t& received, Clock::time_point deadline);

    // Listens on 127.0.0.1 at a free port, which port tells (servers of tests).
    Status listen(int& port);
    // Takes the next connection of a listening socket into connection.
    Status accept(Socket& connection, Clock::time_point deadline);

private:
    std::intptr_t handle_ = -1;
};

} // namespace loopback
} // namespace qv

#endif
