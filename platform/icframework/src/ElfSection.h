// Reads one section of an ELF file image (32 or 64 bits, either byte order).
#ifndef ICFRAMEWORK_ELFSECTION_H
#define ICFRAMEWORK_ELFSECTION_H

#include <optional>
#include <string>
#include <string_view>

namespace IC {
namespace detail {

// The contents of the section of that name, or nothing when the image is not a well-formed
// ELF file or has no such section. Every offset and size is checked against the image.
std::optional<std::string_view> elfSection(std::string_view image, std::string_view name);

} // namespace detail
} // namespace IC

#endif
