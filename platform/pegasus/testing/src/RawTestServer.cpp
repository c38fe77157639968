/*
 * Runs a loopback server that hands each accepted connection to a script on a thread of its own,
 * so tests control byte by byte what a client receives. The constructor starts an acceptor thread
 * that polls the listener one slice at a time. Each accepted socket becomes a Connection, through
 * which the script reads requests, sends bytes, pauses or holds. All threads share one State. Its
 * mutex guards the stop flag, the recorded requests and the connection count, and its condition
 * variable wakes scripts that wait when the destructor sets the stop flag.
 */
#include <Pegasus/Testing/CIMTestServer.h>
#include <Pegasus/Testing/RawTestServer.h>

#include <qv/loopback.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Pegasus {

using qv::loopback::Clock;
using qv::loopback::Status;

namespace {

// How long a blocking step waits before it looks whether the server stops.
const std::chrono::milliseconds slice(50);

// The Content-Length of a request head (0 when it has none).
std::size_t contentLength(const std::string& head)
{
    // The search runs on a lowercased copy, so the header name matches in any case.
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The leading CRLF makes the match start a header line; the request line ends in CRLF, so the
    // first header is found too.
    std::size_t const at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of the searched text, so parsing starts right after the colon; strtoull
    // skips the blank and stops at the CR. For "\r\nContent-Length: 12\r\n" the result is 12, and
    // text that is no number gives 0.
    return static_cast<std::size_t>(std::strtoull(lower.c_str() + at + 17, nullptr, 10));
}

} // namespace

// The acceptor and every player hold a raw pointer to this state; it stays valid because the
// destructor joins them all before state_ is released.
struct RawTestServer::State {
    std::mutex mutex;
    std::condition_variable wake;
    // Set only by the destructor; every blocking step checks it between slices.
    bool stopping = false;
    Script script;
    qv::loopback::Socket listener;
    std::thread acceptor;
    std::vector<std::thread> players;
    // Only full requests read by readRequest, in the order they completed across all connections.
    std::vector<std::string> requests;
    int connections = 0;

    // The flag is read under the mutex because the destructor writes it from another thread.
    bool stopped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }
};

struct RawTestServer::Connection::Impl {
    RawTestServer::State& state;
    qv::loopback::Socket socket;
    // Bytes received but not yet handed out; they may already hold the start of the next request.
    std::string pending;
};

namespace {

// Receives until the pending bytes hold a request head, and its body too when withBody; the
// size of what was asked for, or 0 when the client or the server ends first.
std::size_t receiveRequest(RawTestServer::Connection::Impl& impl, bool withBody)
{
    std::string& data = impl.pending;
    char chunk[4096];
    for (;;) {
        std::size_t const headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // The head passed on ends with the last header's CRLF but not the blank line, so body
            // bytes are never searched. Example: a blank line found at 30 with Content-Length 12
            // needs 30 + 4 + 12 = 46 bytes, or 34 without the body.
            std::size_t const size = headEnd + 4 + (withBody ? contentLength(data.substr(0, headEnd + 2)) : 0);
            if (data.size() >= size) {
                return size;
            }
        }
        // Checked before each receive, so a wait for data ends within one slice of the server
        // stopping.
        if (impl.state.stopped()) {
            return 0;
        }
        std::size_t received = 0;
        // A timeout only loops back to the stop check; any status other than Done or TimedOut ends
        // the read with 0.
        const Status status = impl.socket.receive(chunk, sizeof chunk, received, Clock::now() + slice);
        if (status == Status::Done) {
            data.append(chunk, received);
        } else if (status != Status::TimedOut) {
            return 0;
        }
    }
}

} // namespace

std::string RawTestServer::Connection::readRequest()
{
    std::size_t const size = receiveRequest(impl_, true);
    if (size == 0) {
        return std::string();
    }
    std::string& data = impl_.pending;
    std::string request = data.substr(0, size);
    // Only this request's bytes are removed; what followed stays pending for the next read on this
    // connection.
    data.erase(0, size);
    std::lock_guard<std::mutex> lock(impl_.state.mutex);
    impl_.state.requests.push_back(request);
    return request;
}

std::string RawTestServer::Connection::readHead()
{
    // Reads up to the blank line and records nothing. On 0 the head is empty and the pending bytes
    // are untouched.
    std::size_t const size = receiveRequest(impl_, false);
    std::string head = impl_.pending.substr(0, size);
    impl_.pending.erase(0, size);
    return head;
}

void RawTestServer::Connection::close()
{
    impl_.socket.close();
}

bool RawTestServer::Connection::send(const std::string& bytes)
{
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next < end) {
        if (impl_.state.stopped()) {
            return false;
        }
        // A slice at a time, so that a client that reads nothing holds the script only a slice;
        // what went in a slice that ended is not sent again.
        std::size_t sent = 0;
        const Status status =
            impl_.socket.sendAll(next, static_cast<std::size_t>(end - next), Clock::now() + slice, &sent);
        next += sent;
        // A timeout loops back to the stop check; any other failure reports false to the script.
        if (status != Status::Done && status != Status::TimedOut) {
            return false;
        }
    }
    return true;
}

bool RawTestServer::Connection::pause(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(impl_.state.mutex);
    // wait_for with a predicate returns the predicate's value. The result is true when the whole
    // time passed and false as soon as the stop flag is set.
    return !impl_.state.wake.wait_for(lock, time, [this] { return impl_.state.stopping; });
}

void RawTestServer::Connection::hold()
{
    std::unique_lock<std::mutex> lock(impl_.state.mutex);
    // Keeps the connection open with nothing sent until the server stops.
    impl_.state.wake.wait(lock, [this] { return impl_.state.stopping; });
}

RawTestServer::RawTestServer(Script script) : state_(std::make_shared<State>())
{
    State* const s = state_.get();
    s->script = std::move(script);
    s->listener.listen(port_);
    s->acceptor = std::thread([s] {
        while (!s->stopped()) {
            // The Impl is shared with the player thread, which keeps it alive for as long as the
            // script runs.
            auto connection = std::make_shared<Connection::Impl>(Connection::Impl{*s, qv::loopback::Socket(), ""});
            // Any status but Done, a timeout included, just tries again, so the loop rechecks the
            // stop flag every slice.
            if (s->listener.accept(connection->socket, Clock::now() + slice) != Status::Done) {
                continue;
            }
            // One lock covers the count and the player list; the destructor walks the list only
            // after joining this thread.
            std::lock_guard<std::mutex> lock(s->mutex);
            ++s->connections;
            s->players.emplace_back([s, connection] {
                Connection c(*connection);
                s->script(c);
            });
        }
    });
}

RawTestServer::~RawTestServer()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Set under the mutex that the waiters check it under, so no waiter misses the change
        // before notify_all.
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The acceptor is joined first, so no player is added while the list below is walked.
    state_->acceptor.join();
    for (std::thread& t : state_->players) {
        t.join();
    }
}

void RawTestServer::useAsLocalServer() const
{
    setTestEnvironment("QV_CIMSERVER_PORT", std::to_string(port_).c_str());
}

std::vector<std::string> RawTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A copy taken under the lock, so the caller may use it while players keep recording.
    return state_->requests;
}

int RawTestServer::connections() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connections;
}

} // namespace Pegasus
