/*
 * Parses an HTTP/1.x response from a byte source into an Answer: status, reason, headers, body and
 * whether the connection can be reused. AnswerReader pulls chunks into buffer_ through fill, with
 * position_ marking the first unread byte. readLines, readBytes and readChunked all consume from
 * that shared buffer, so bytes past one answer stay for the next read. read skips interim answers,
 * checks the head, then frames the body: none, chunked, Content-Length, to connection end, or
 * unread. Each bound broken throws AnswerError.
 */
#include "HttpAnswer.h"

#include <algorithm>
#include <cstring>

namespace Pegasus {
namespace http {

namespace {

char lowerCase(char c)
{
    // ASCII only; other bytes, UTF-8 included, are left as they are, so comparison is exact
    // outside A to Z.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const std::string& a, const char* b)
{
    // The lengths are compared first, so the loop never reads past either string.
    std::size_t const size = std::strlen(b);
    if (a.size() != size) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (lowerCase(a[i]) != lowerCase(b[i])) {
            return false;
        }
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isTokenCharacter(char c)
{
    // The HTTP token characters; the '\0' test is needed because strchr would find the terminator
    // and call NUL a token character.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isControl(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Tab is allowed inside values; DEL and every other byte below 0x20 count as control.
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

std::string trimmed(const std::string& text, std::size_t from, std::size_t to)
{
    // Strips only spaces and tabs from both ends of [from, to); a range of blanks gives an empty
    // string.
    while (from < to && (text[from] == ' ' || text[from] == '\t')) {
        ++from;
    }
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) {
        --to;
    }
    return text.substr(from, to - from);
}

// The comma-separated elements of every header of that name, trimmed and without empty ones.
std::vector<std::string> listOf(const Answer& answer, const char* name)
{
    std::vector<std::string> out;
    for (const auto& h : answer.headers) {
        if (!equalNoCase(h.first, name)) {
            continue;
        }
        // A value "close, , Keep-Alive" gives "close" and "Keep-Alive"; the empty middle element
        // is dropped.
        std::size_t start = 0;
        for (;;) {
            std::size_t const comma = h.second.find(',', start);
            std::size_t const end = comma == std::string::npos ? h.second.size() : comma;
            std::string element = trimmed(h.second, start, end);
            if (!element.empty()) {
                out.push_back(std::move(element));
            }
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    return out;
}

// The values of every header of that name joined by ", ", as one list; present tells whether
// there is any such header.
std::string joinedValues(const Answer& answer, const char* name, bool& present)
{
    std::string out;
    present = false;
    for (const auto& h : answer.headers) {
        if (equalNoCase(h.first, name)) {
            // Two headers "a" and "b" give "a, b", the same as one header listing both.
            out += present ? ", " + h.second : h.second;
            present = true;
        }
    }
    return out;
}

// The size that Content-Length text gives: one decimal number, or the same one repeated in a
// list (as two headers of one value make); false for anything else (nothing, a sign, a blank
// inside a number, an empty element, two values).
bool contentLength(const std::string& text, std::string& digits)
{
    std::size_t start = 0;
    digits.clear();
    for (;;) {
        std::size_t const comma = text.find(',', start);
        std::size_t const end = comma == std::string::npos ? text.size() : comma;
        std::string const element = trimmed(text, start, end);
        // "10, 10" gives digits "10", while "10, 12" or "10," fail; elements are compared as text,
        // so "010, 10" fails too.
        if (element.empty() || !std::all_of(element.begin(), element.end(), [](char c) { return isDigit(c); }) ||
            (!digits.empty() && element != digits)) {
            return false;
        }
        digits = element;
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

// "HTTP/1.1 401 Unauthorized": true with the minor version, code and reason.
bool readStatusLine(const std::string& line, int& minor, int& status, std::string& reason)
{
    // Fixed layout: "HTTP/1." at 0 to 6, the minor digit at 7, a space at 8, three digits at 9 to
    // 11, then either the end or a space before the reason.
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !isDigit(line[7]) || line[8] != ' ' ||
        !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || (line.size() > 12 && line[12] != ' ')) {
        return false;
    }
    minor = line[7] - '0';
    status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    // A line of exactly 13 characters, ending in that space, gives an empty reason.
    reason = line.size() > 12 ? line.substr(13) : std::string();
    for (char c : reason) {
        if (isControl(c)) {
            return false;
        }
    }
    // Three digits allow 000 to 999; only 100 to 599 is accepted.
    return status >= 100 && status <= 599;
}

void readHeaderLine(const std::string& line, Answer& answer)
{
    std::size_t const colon = line.find(':');
    // A colon at 0 means an empty name; npos means there is no colon at all.
    if (colon == 0 || colon == std::string::npos) {
        throw AnswerError("malformed HTTP answer: a header line without a name");
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isTokenCharacter(line[i])) {
            throw AnswerError("malformed HTTP answer: a header name with a character outside the HTTP token");
        }
    }
    for (std::size_t i = colon + 1; i < line.size(); ++i) {
        if (isControl(line[i])) {
            throw AnswerError("malformed HTTP answer: a control character in a header");
        }
    }
    // The name keeps its case as received, while lookups ignore case; the value is trimmed, so "X:
    // a " stores "a".
    answer.headers.emplace_back(line.substr(0, colon), trimmed(line, colon + 1, line.size()));
}

} // namespace

const std::string* Answer::header(const std::string& name) const
{
    // Returns the first header of that name only; listOf and joinedValues are used where every
    // such header counts.
    for (const auto& h : headers) {
        if (equalNoCase(h.first, name.c_str())) {
            return &h.second;
        }
    }
    return nullptr;
}

int effectiveStatus(int status)
{
    // A code outside this list is read as its class, e.g. 299 as 200 and 418 as 400, so an
    // unlisted 2xx still counts as success.
    static const int registered[] = {100, 101, 200, 201, 202, 203, 204, 205, 206, 300, 301, 302, 303, 304, 305,
                                     307, 308, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412,
                                     413, 414, 415, 416, 417, 421, 422, 426, 500, 501, 502, 503, 504, 505};
    if (std::find(std::begin(registered), std::end(registered), status) != std::end(registered)) {
        return status;
    }
    return status / 100 * 100;
}

AnswerReader::AnswerReader(Source source, std::size_t maxBodyBytes) : source_(std::move(source)), maxBody_(maxBodyBytes)
{
}

bool AnswerReader::fill()
{
    // What was read is dropped once it is half the buffer, so each byte moves a bounded number of
    // times.
    if (position_ > 0 && position_ * 2 >= buffer_.size()) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
    char chunk[16 * 1024];
    std::size_t const n = source_(chunk, sizeof chunk);
    // A return of 0 is taken as the end of the connection; callers throw where more bytes were
    // still needed.
    if (n == 0) {
        return false;
    }
    buffer_.append(chunk, std::min(n, sizeof chunk));
    received_ += n;
    return true;
}

void AnswerReader::tooLarge() const
{
    throw AnswerError("The answer is larger than " + std::to_string(maxBody_) + " bytes");
}

// Lines up to an empty line, without their line ends (CR LF, or LF alone), within maxHeadBytes
// and maxHeadLines. For a status line (the start of an answer) empty lines before it are skipped.
// Returns the lines joined by LF; lines counts them.
std::string AnswerReader::readLines(bool statusLine, std::size_t& lines)
{
    std::string head;
    std::size_t bytes = 0;
    lines = 0;
    for (;;) {
        std::size_t scanned = 0; // bytes after position_ known to hold no LF
        std::size_t end;
        // scanned lets the search resume where the previous one stopped instead of rescanning the
        // buffer after every fill.
        while ((end = buffer_.find('\n', position_ + scanned)) == std::string::npos) {
            scanned = buffer_.size() - position_;
            // The head bound is checked before each fill, so a line with no LF cannot grow the
            // buffer past maxHeadBytes plus one chunk.
            if (bytes + scanned > maxHeadBytes) {
                throw AnswerError("The answer's head is larger than " + std::to_string(maxHeadBytes) + " bytes");
            }
            if (!fill()) {
                throw AnswerError(received_ == 0 ? "the connection ended without an answer"
                                                 : "the connection ended inside the answer's head");
            }
        }
        bytes += end + 1 - position_;
        if (bytes > maxHeadBytes) {
            throw AnswerError("The answer's head is larger than " + std::to_string(maxHeadBytes) + " bytes");
        }
        std::size_t lineEnd = end;
        // A CR is dropped only right before the LF; a bare LF also ends a line.
        if (lineEnd > position_ && buffer_[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        std::size_t const start = position_;
        position_ = end + 1;
        if (lineEnd == start) {
            // Blank lines before the status line are skipped; a blank line after it ends the head.
            if (lines == 0 && statusLine) {
                continue;
            }
            return head;
        }
        // Only non-empty lines count toward maxHeadLines, the status line among them.
        if (++lines > maxHeadLines) {
            throw AnswerError("The answer's head has more than " + std::to_string(maxHeadLines) + " lines");
        }
        if (lines > 1) {
            head += '\n';
        }
        head.append(buffer_, start, lineEnd - start);
    }
}

void AnswerReader::readBytes(std::size_t count, std::string* into)
{
    while (count > 0) {
        // Reads across as many fills as needed; with a null into the bytes are consumed without
        // being kept.
        if (position_ == buffer_.size() && !fill()) {
            throw AnswerError("the connection ended inside the answer's body");
        }
        std::size_t const take = std::min(count, buffer_.size() - position_);
        if (into != nullptr) {
            into->append(buffer_, position_, take);
        }
        position_ += take;
        count -= take;
    }
}

void AnswerReader::readChunked(std::string& body)
{
    for (;;) {
        std::size_t scanned = 0;
        std::size_t end;
        while ((end = buffer_.find('\n', position_ + scanned)) == std::string::npos) {
            scanned = buffer_.size() - position_;
            // The whole chunk-size line, extensions included, is bounded, both while waiting for
            // its LF and once it is found.
            if (scanned > maxChunkLineBytes) {
                throw AnswerError("malformed HTTP answer: a chunk-size line of more than " +
                                  std::to_string(maxChunkLineBytes) + " bytes");
            }
            if (!fill()) {
                throw AnswerError("the connection ended inside the answer's body");
            }
        }
        if (end + 1 - position_ > maxChunkLineBytes) {
            throw AnswerError("malformed HTTP answer: a chunk-size line of more than " +
                              std::to_string(maxChunkLineBytes) + " bytes");
        }
        std::size_t i = position_;
        std::size_t size = 0;
        for (; i < end; ++i) {
            const char c = lowerCase(buffer_[i]);
            const int digit = isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (digit < 0) {
                break;
            }
            // Checked before multiplying, which also keeps size from wrapping. With 100 bytes of
            // room left, 100/16 is 6: a size of 7 throws here, while 6 followed by f gives 111,
            // which the check after the loop rejects.
            if (size > (maxBody_ - body.size()) / 16) {
                tooLarge();
            }
            size = size * 16 + static_cast<std::size_t>(digit);
        }
        const char after = i < end ? buffer_[i] : '\n';
        // At least one hex digit is needed, ending at ';', a blank, CR or the LF itself; chunk
        // extensions after it are ignored.
        if (i == position_ || (after != ';' && after != ' ' && after != '\t' && after != '\r' && after != '\n')) {
            throw AnswerError("malformed HTTP answer: a chunk size that is no hexadecimal number");
        }
        position_ = end + 1;
        if (size > maxBody_ - body.size()) {
            tooLarge();
        }
        // The last chunk; trailer lines go through readLines, so their size and count stay
        // bounded, and they are then dropped.
        if (size == 0) {
            std::size_t lines = 0;
            readLines(false, lines); // the trailer, bounded as a head and not used
            return;
        }
        readBytes(size, &body);
        std::string lineEnd;
        // After the data, CR LF or LF alone must follow; "\rx" or any other first byte throws
        // below.
        readBytes(1, &lineEnd);
        if (lineEnd == "\r") {
            readBytes(1, &lineEnd);
        }
        if (lineEnd.back() != '\n') {
            throw AnswerError("malformed HTTP answer: a chunk not followed by a line end");
        }
    }
}

Answer AnswerReader::read()
{
    for (;;) {
        Answer answer;
        std::size_t lines = 0;
        std::string const head = readLines(true, lines);
        // Without an LF the head is the status line alone, and firstEnd equals head.size().
        std::size_t const firstEnd = std::min(head.find('\n'), head.size());
        int minor = 0;
        if (!readStatusLine(head.substr(0, firstEnd), minor, answer.status, answer.reason)) {
            throw AnswerError("malformed HTTP answer: no HTTP/1.x status line");
        }
        // firstEnd + 1 can be past the end; the loop test then stops at once.
        std::size_t start = firstEnd + 1;
        while (start < head.size()) {
            std::size_t const end = std::min(head.find('\n', start), head.size());
            // Obsolete line folding is refused instead of being joined to the previous header.
            if (head[start] == ' ' || head[start] == '\t') {
                throw AnswerError("malformed HTTP answer: a folded header line");
            }
            readHeaderLine(head.substr(start, end - start), answer);
            start = end + 1;
        }
        if (answer.status < 200) {
            // Every status below 200 is treated as interim, 101 included; its head is dropped and
            // the next one read.
            continue; // an interim answer; the final one follows
        }

        // For HTTP/1.0 the last of close and keep-alive listed decides, closing by default; for
        // 1.1 only close has any effect.
        bool close = minor == 0;
        for (const std::string& option : listOf(answer, "Connection")) {
            if (equalNoCase(option, "close")) {
                close = true;
            } else if (equalNoCase(option, "keep-alive")) {
                close = minor == 0 ? false : close;
            }
        }
        bool hasCodings = false;
        bool hasLength = false;
        const std::string codingText = joinedValues(answer, "Transfer-Encoding", hasCodings);
        const std::string lengthText = joinedValues(answer, "Content-Length", hasLength);
        // These two statuses never carry a body, so no bytes are read even if a length or coding
        // is given.
        if (answer.status == 204 || answer.status == 304) {
            // No body, whatever the headers say.
        } else if (hasCodings) {
            // The only coding this client reads is chunked, applied once: with any other (gzip,
            // an empty value) the body could not be read as the server meant it.
            const std::vector<std::string> codings = listOf(answer, "Transfer-Encoding");
            // "chunked" passes, while "gzip, chunked" or "chunked, chunked" throw.
            if (codings.size() != 1 || !equalNoCase(codings.front(), "chunked")) {
                throw AnswerError("malformed HTTP answer: Transfer-Encoding \"" + codingText +
                                  "\" is not chunked alone");
            }
            // A length beside chunked is ignored; such an answer may be a smuggling attempt, so
            // its connection is not used again.
            close = close || hasLength;
            readChunked(answer.body);
        } else if (hasLength) {
            std::string digits;
            if (!contentLength(lengthText, digits)) {
                throw AnswerError("malformed HTTP answer: Content-Length \"" + lengthText +
                                  "\" is not one decimal number");
            }
            std::size_t size = 0;
            for (char c : digits) {
                // Checked before each step, so size never passes maxBody_ and cannot wrap. With
                // maxBody_ 100, digits "101" throw at the last digit, because 10 > (100 - 1) / 10
                // = 9.
                if (size > (maxBody_ - static_cast<std::size_t>(c - '0')) / 10) {
                    tooLarge();
                }
                size = size * 10 + static_cast<std::size_t>(c - '0');
            }
            readBytes(size, &answer.body);
        } else if (effectiveStatus(answer.status) / 100 == 2) {
            // The body runs to the end of the connection.
            close = true;
            // Each fill's new bytes are checked against the room left; the check after the loop
            // covers bytes already buffered when fill returns false at once.
            while (fill()) {
                if (buffer_.size() - position_ > maxBody_ - answer.body.size()) {
                    tooLarge();
                }
                answer.body.append(buffer_, position_, std::string::npos);
                position_ = buffer_.size();
            }
            if (buffer_.size() - position_ > maxBody_ - answer.body.size()) {
                tooLarge();
            }
            answer.body.append(buffer_, position_, std::string::npos);
            position_ = buffer_.size();
        } else {
            // The body is not read, and its length is unknown, so the connection is not reused;
            // bodyRead false records this.
            close = true;
            answer.bodyRead = false;
        }
        answer.keepsOpen = !close;
        return answer;
    }
}

} // namespace http
} // namespace Pegasus
