// The reading of an HTTP/1.1 answer (RFC 9112) from a byte stream, with bounds on its head and
// body, in time linear in what the server sends. The request that the answer belongs to is a
// POST, so every answer but a 1xx, 204 or 304 may carry a body.
#ifndef PEGASUS_SRC_HTTPANSWER_H
#define PEGASUS_SRC_HTTPANSWER_H

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Pegasus {
namespace http {

// The most bytes of a head: the status line, the header lines and the empty line that ends them
// (a chunked body's trailer is bounded the same way).
constexpr std::size_t maxHeadBytes = 64 * 1024;
// The most lines of a head, the status line included and the empty line not.
constexpr std::size_t maxHeadLines = 100;
// The most bytes of a chunk-size line.
constexpr std::size_t maxChunkLineBytes = 1024;

// An answer that breaks HTTP or a bound; what() says which.
class AnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Answer {
    int status = 0;                                           // as the server sent it
    std::string reason;                                       // the status line's reason phrase
    std::vector<std::pair<std::string, std::string>> headers; // name and value, in order
    std::string body;
    bool bodyRead = true;  // false: a body without length that was not read (see AnswerReader)
    bool keepsOpen = true; // the connection may carry another request

    // The value of the first header of that name (names compare without case); null if none.
    const std::string* header(const std::string& name) const;
};

// The status the client acts on: a code that RFC 9110 does not register is taken as the x00 code
// of its class (a 299 as 200, a 450 as 400); codes outside 100 to 599 are refused by the reader.
int effectiveStatus(int status);

// Reads up to size bytes into data and returns how many; 0 when the stream has ended. Throws
// what the caller wants (a time-out) to end the reading.
using Source = std::function<std::size_t(char* data, std::size_t size)>;

class AnswerReader {
public:
    // maxBodyBytes bounds the body (after chunked decoding) and a Content-Length.
    AnswerReader(Source source, std::size_t maxBodyBytes);

    // Reads the next answer (skipping interim 1xx answers). The body of an answer without
    // Content-Length and not chunked runs to the end of the connection: it is read for a 2xx
    // answer and left unread otherwise (bodyRead false; the connection cannot be used again), so
    // a server that holds such an answer open (an error status) costs no wait. 1xx, 204 and 304
    // answers end with their head. A Transfer-Encoding other than chunked alone, or a
    // Content-Length that is not one decimal number, is an AnswerError that names it and its
    // value. Throws AnswerError.
    Answer read();

    // Bytes taken from the source so far.
    std::size_t received() const { return received_; }

private:
    bool fill();
    std::string readLines(bool statusLine, std::size_t& lines);
    void readChunked(std::string& body);
    void readBytes(std::size_t count, std::string* into);
    [[noreturn]] void tooLarge() const;

    Source source_;
    std::size_t maxBody_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t received_ = 0;
};

} // namespace http
} // namespace Pegasus

#endif
