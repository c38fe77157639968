// A look at a shared library's file before the system loader maps it.
#ifndef ICFRAMEWORK_LIBRARYFILE_H
#define ICFRAMEWORK_LIBRARYFILE_H

#include <optional>
#include <string>

namespace IC {

// Why loading the library file at `path` would fault or hang instead of failing: not a regular
// file (a FIFO would hang the loader), or an ELF file whose program headers or load segments reach
// past its end (a truncated file, whose missing pages give SIGBUS when touched). Links at the name
// are followed, as the loader follows them. Nothing when the file looks loadable, is missing, or
// is no ELF file: the loader then gives its own reason.
std::optional<std::string> libraryFileProblem(const std::string& path);

} // namespace IC

#endif
