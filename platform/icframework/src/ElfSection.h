// Reads one section of an ELF file image (32 or 64 bits, either byte order).
#ifndef ICFRAMEWORK_ELFSECTION_H
#define ICFRAMEWORK_ELFSECTION_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace IC {
namespace detail {

// The contents of the section of that name, or nothing when the image is not a well-formed
// ELF file or has no such section. Every offset and size is checked against the image.
std::optional<std::string_view> elfSection(std::string_view image, std::string_view name);

// Why the system loader would fault on this ELF file, given its first bytes and its size: a
// program header table or a load segment that reaches past the end of the file (a truncated
// library, whose pages past the end give SIGBUS when touched). Nothing when the load segments lie
// within the file, and also when the bytes are no ELF header at all (the loader refuses those).
std::optional<std::string> elfLoadProblem(std::string_view head, std::uint64_t fileSize);

} // namespace detail
} // namespace IC

#endif
