/*
 * Gives TCP connections over the IPv4 loopback address, with a deadline on every step that can
 * wait, on both Windows and POSIX sockets. Each platform branch supplies the same small set of
 * helpers (socket creation, closing, error classification, waiting, partial send and receive), and
 * Socket's methods are written once on top of them. Sockets are made non-blocking: a call that
 * would block becomes a wait for readiness bounded by the deadline, and each outcome is reported
 * as a Status. A Socket owns one native handle stored as an integer, -1 when closed, and closes it
 * on destruction and on reassignment; connect and listen close any previous handle first.
 */
#include <qv/loopback.h>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <utility>

namespace qv {
namespace loopback {

namespace {

// Milliseconds left until the deadline, rounded up; 0 or less when it has come.
long long millisecondsLeft(Clock::time_point deadline)
{
    // Adding one millisecond less one clock tick before truncating rounds up. With nanosecond
    // ticks, 1.2 ms left becomes 2, and one tick left becomes 1, so 0 comes back only once the
    // deadline has passed.
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(left + std::chrono::milliseconds(1) -
                                                                 Clock::duration(1))
        .count();
}

enum class Wait { Read, Write };

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

#if defined(_WIN32)

using Native = SOCKET;
const Native invalid = INVALID_SOCKET;

// WSAStartup runs once per process, on first use, and its result is kept; if it failed, every
// later socket creation fails too.
bool started()
{
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

Native native(std::intptr_t handle)
{
    return static_cast<Native>(handle);
}

int lastError()
{
    return WSAGetLastError();
}

bool wouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

bool interrupted(int error)
{
    return error == WSAEINTR;
}

bool peerGone(int error)
{
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN;
}

bool refused(int error)
{
    return error == WSAECONNREFUSED;
}

// The socket is switched to non-blocking before use, so connect, send and receive return at once
// and the waiting is left to waitFor.
Native newSocket()
{
    if (!started()) {
        return invalid;
    }
    const Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == invalid) {
        return invalid;
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return invalid;
    }
    return s;
}

void closeNative(Native s)
{
    closesocket(s);
}

// select rather than WSAPoll: WSAPoll does not report a refused connection on every Windows.
Status waitFor(Native s, Wait what, Clock::time_point deadline)
{
    for (;;) {
        const long long left = millisecondsLeft(deadline);
        if (left <= 0) {
            return Status::TimedOut;
        }
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        // For example, 2,500 ms left gives 2 s and 500,000 µs.
        timeval wait;
        wait.tv_sec = static_cast<long>(left / 1000);
        wait.tv_usec = static_cast<long>((left % 1000) * 1000);
        // Windows ignores the first argument of select. A failed connect shows up in the exception
        // set, which is why that set is watched for both kinds of wait.
        const int n =
            ::select(0, what == Wait::Read ? &ready : nullptr, what == Wait::Write ? &ready : nullptr, &failed, &wait);
        if (n > 0) {
            return Status::Done;
        }
        // An interrupted wait, or a timeout (n == 0), loops back; the next pass either waits with
        // the time then left or reports TimedOut.
        if (n < 0 && !interrupted(lastError())) {
            return Status::Failed;
        }
    }
}

int sendSome(Native s, const char* data, std::size_t size)
{
    // The length is capped at 2^30 because send takes an int; the caller's loop sends the rest.
    return ::send(s, data, static_cast<int>(size > 1u << 30 ? 1u << 30 : size), 0);
}

int receiveSome(Native s, char* data, std::size_t size)
{
    return ::recv(s, data, static_cast<int>(size > 1u << 30 ? 1u << 30 : size), 0);
}

using AddressLength = int;

#else

using Native = int;
const Native invalid = -1;

Native native(std::intptr_t handle)
{
    return static_cast<Native>(handle);
}

int lastError()
{
    return errno;
}

bool wouldBlock(int error)
{
    // EINPROGRESS is included because a non-blocking connect reports it.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

bool interrupted(int error)
{
    return error == EINTR;
}

bool peerGone(int error)
{
    return error == ECONNRESET || error == EPIPE || error == ECONNABORTED;
}

bool refused(int error)
{
    return error == ECONNREFUSED;
}

Native newSocket()
{
    // Non-blocking mode and close-on-exec are set atomically when the socket is made.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

void closeNative(Native s)
{
    ::close(s);
}

Status waitFor(Native s, Wait what, Clock::time_point deadline)
{
    for (;;) {
        const long long left = millisecondsLeft(deadline);
        if (left <= 0) {
            return Status::TimedOut;
        }
        pollfd p{};
        p.fd = s;
        p.events = what == Wait::Read ? POLLIN : POLLOUT;
        // poll takes an int timeout, so a long wait is capped at 1,000,000 ms and the loop then
        // waits again. poll also returns on POLLERR or POLLHUP, so a failed connect ends the wait
        // and is read afterwards through SO_ERROR.
        const int n = ::poll(&p, 1, left > 1000000 ? 1000000 : static_cast<int>(left));
        if (n > 0) {
            return Status::Done;
        }
        if (n < 0 && !interrupted(lastError())) {
            return Status::Failed;
        }
    }
}

long sendSome(Native s, const char* data, std::size_t size)
{
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, which counts as peerGone,
    // instead of raising SIGPIPE.
    return static_cast<long>(::send(s, data, size, MSG_NOSIGNAL));
}

long receiveSome(Native s, char* data, std::size_t size)
{
    return static_cast<long>(::recv(s, data, size, 0));
}

using AddressLength = socklen_t;

#endif

} // namespace

Socket::~Socket()
{
    close();
}

// The moved-from socket is left at -1, so its destructor closes nothing.
Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept
{
    // Self-assignment is skipped; otherwise the handle would be closed and then taken back.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool Socket::isOpen() const
{
    return handle_ != -1;
}

void Socket::close()
{
    if (isOpen()) {
        closeNative(native(handle_));
        handle_ = -1;
    }
}

Status Socket::connect(int port, Clock::time_point deadline)
{
    // Any socket already held is closed first. The new handle is stored before connecting so that
    // every failure path below can release it through close().
    close();
    const Native s = newSocket();
    if (s == invalid) {
        return Status::Failed;
    }
    handle_ = static_cast<std::intptr_t>(s);
    const sockaddr_in address = loopbackAddress(port);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = lastError();
        // A refusal reported at once is told apart from other failures.
        if (refused(error)) {
            close();
            return Status::Refused;
        }
        if (!wouldBlock(error)) {
            close();
            return Status::Failed;
        }
        // A connect in progress completes when the socket becomes writable; SO_ERROR then tells
        // whether it succeeded or was refused.
        const Status waited = waitFor(s, Wait::Write, deadline);
        if (waited != Status::Done) {
            close();
            return waited;
        }
        int result = 0;
        AddressLength length = sizeof result;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &length) != 0 || result != 0) {
            close();
            return refused(result) ? Status::Refused : Status::Failed;
        }
    }
    return Status::Done;
}

Status Socket::sendAll(const char* data, std::size_t size, Clock::time_point deadline, std::size_t* sent)
{
    std::size_t unused = 0;
    // gone refers to the caller's counter when one is given, so after a timeout or failure it
    // still tells how many bytes were handed over.
    std::size_t& gone = sent != nullptr ? *sent : unused;
    gone = 0;
    if (!isOpen()) {
        return Status::Failed;
    }
    while (size > 0) {
        // The deadline is checked before each attempt, so a send that keeps succeeding in pieces
        // still stops once the deadline passes.
        if (millisecondsLeft(deadline) <= 0) {
            return Status::TimedOut;
        }
        const auto n = sendSome(native(handle_), data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            gone += static_cast<std::size_t>(n);
            continue;
        }
        const int error = lastError();
        if (peerGone(error)) {
            return Status::Closed;
        }
        if (interrupted(error)) {
            continue;
        }
        if (!wouldBlock(error)) {
            return Status::Failed;
        }
        const Status waited = waitFor(native(handle_), Wait::Write, deadline);
        if (waited != Status::Done) {
            return waited;
        }
    }
    return Status::Done;
}

Status Socket::receive(char* data, std::size_t size, std::size_t& received, Clock::time_point deadline)
{
    received = 0;
    if (!isOpen()) {
        return Status::Failed;
    }
    for (;;) {
        if (millisecondsLeft(deadline) <= 0) {
            return Status::TimedOut;
        }
        // Returns after the first piece that arrives, so received may be less than size; a caller
        // that wants more calls again.
        const auto n = receiveSome(native(handle_), data, size);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return Status::Done;
        }
        // A read of 0 bytes means the peer has shut down its side in an orderly way.
        if (n == 0) {
            return Status::Closed;
        }
        const int error = lastError();
        if (peerGone(error)) {
            return Status::Closed;
        }
        if (interrupted(error)) {
            continue;
        }
        if (!wouldBlock(error)) {
            return Status::Failed;
        }
        const Status waited = waitFor(native(handle_), Wait::Read, deadline);
        if (waited != Status::Done) {
            return waited;
        }
    }
}

Status Socket::listen(int& port)
{
    close();
    const Native s = newSocket();
    if (s == invalid) {
        return Status::Failed;
    }
    handle_ = static_cast<std::intptr_t>(s);
    // Port 0 lets the system pick a free port, which getsockname then reads back into port; 64 is
    // the length of the queue of pending connections.
    sockaddr_in address = loopbackAddress(0);
    AddressLength length = sizeof address;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 64) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close();
        return Status::Failed;
    }
    port = ntohs(address.sin_port);
    return Status::Done;
}

Status Socket::accept(Socket& connection, Clock::time_point deadline)
{
    // The target is closed first so that a failure leaves it closed.
    connection.close();
    for (;;) {
        const Status waited = waitFor(native(handle_), Wait::Read, deadline);
        if (waited != Status::Done) {
            return waited;
        }
        const Native s = ::accept(native(handle_), nullptr, nullptr);
        if (s == invalid) {
            const int error = lastError();
            // A would-block after readiness, an interrupted call, or a peer that aborted before
            // being accepted only starts another wait.
            if (wouldBlock(error) || interrupted(error) || peerGone(error)) {
                continue;
            }
            return Status::Failed;
        }
        // The handle is stored in connection before its mode changes, so a failure below is
        // released through connection.close().
        connection.handle_ = static_cast<std::intptr_t>(s);
#if defined(_WIN32)
        u_long nonBlocking = 1;
        const bool ok = ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
#else
        // On Linux an accepted socket does not take O_NONBLOCK from the listener, so both flags
        // are set here; its sends and receives then follow the same wait path as a connected
        // socket.
        const bool ok =
            ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) == 0 && ::fcntl(s, F_SETFD, FD_CLOEXEC) == 0;
#endif
        if (!ok) {
            connection.close();
            return Status::Failed;
        }
        return Status::Done;
    }
}

} // namespace loopback
} // namespace qv
