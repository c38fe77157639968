// Reading a whole file that someone else may have placed: only a regular file is read, it is
// opened without blocking (a FIFO or a device answers at once) and, unless the caller follows
// links, without following a link at its name, and it is read up to a bound, so that no file can
// hang the reader or fill its memory.
#ifndef QV_READFILE_H
#define QV_READFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

enum class ReadResult {
    Read,       // bytes hold the file
    Missing,    // there is no file of that name
    CannotOpen, // the system refused to open it (reason: the system's error), as for access; with
                // Links::Followed also a link to nothing and a loop of links
    Refused,    // reason says why: not a regular file, larger than the bound, or a read error
};

// What a link at the file's name means.
enum class Links {
    Refused,  // the name itself must be a regular file (files we or a server make)
    Followed, // the name is followed through links, as a user who names a file means it; only
              // the file at their end must be regular. A link to nothing or a loop of links
              // cannot be opened.
};

// The whole file at `path` (UTF-8), at most `limit` bytes; a larger file is refused with the
// reason "larger than <limit> bytes". A directory, a FIFO or a device (and with Links::Refused a
// link) is refused with "not a regular file".
ReadResult readRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason,
                           Links links = Links::Refused);

// The first bytes of a regular file (at most `limit` of them) and the file's size, for readers of
// headers; opened as readRegularFile opens.
ReadResult readRegularFileStart(const std::string& path, std::size_t limit, std::string& bytes, std::uint64_t& size,
                                std::string& reason);

} // namespace qv

#endif
