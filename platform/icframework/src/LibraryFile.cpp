#include <icframework/LibraryFile.h>

#include "ElfSection.h"

#include <qv/readfile.h>

#include <cstdint>

namespace IC {

namespace {

// Real libraries put their program headers right after the ELF header.
constexpr std::size_t headLength = 65536;

} // namespace

std::optional<std::string> libraryFileProblem(const std::string& path)
{
    std::string head;
    std::uint64_t size = 0;
    std::string reason;
    switch (qv::readRegularFileStart(path, headLength, head, size, reason)) {
    case qv::ReadResult::Missing:
    case qv::ReadResult::CannotOpen: return std::nullopt;
    case qv::ReadResult::Refused: return reason;
    case qv::ReadResult::Read: break;
    }
    return detail::elfLoadProblem(head, size);
}

} // namespace IC
