// HTTP answers as a server sends them: the reader either reads answers or throws
// http::AnswerError; nothing else leaves it, and it never takes more than the bounds allow. The
// first byte sets the size of the pieces in which the rest arrives (1 to 256 bytes), so that
// every line and chunk is also seen split across reads.
#include "../src/HttpAnswer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Pegasus::http;
    if (size == 0) {
        return 0;
    }
    std::size_t const piece = std::size_t(data[0]) + 1;
    const char* next = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    std::size_t const maxBody = 4096;
    AnswerReader reader(
        [&](char* out, std::size_t room) {
            std::size_t const n = std::min({piece, room, left});
            std::memcpy(out, next, n);
            next += n;
            left -= n;
            return n;
        },
        maxBody);
    try {
        for (int answers = 0; answers < 8; ++answers) {
            const Answer answer = reader.read();
            if (answer.body.size() > maxBody || answer.status < 100 || answer.status > 599 ||
                effectiveStatus(answer.status) > answer.status) {
                std::abort();
            }
            if (!answer.keepsOpen) {
                break;
            }
        }
    } catch (const AnswerError&) {
    }
    return 0;
}
