#include <icframework/LibraryFile.h>

#include "ElfSection.h"

#include <qv/readfile.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace IC {

namespace {

// Real libraries put their program headers right after the ELF header.
constexpr std::size_t headLength = 65536;

} // namespace

std::optional<std::string> libraryFileProblem(const std::string& path)
{
    // The loader follows links (libraries are often installed as a link to a versioned file):
    // the file at the end of them is the one checked. A name that leads nowhere is left to the
    // loader's own reason.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(std::filesystem::u8path(path), error);
    if (error) {
        return std::nullopt;
    }
    std::string head;
    std::uint64_t size = 0;
    std::string reason;
    switch (qv::readRegularFileStart(target.u8string(), headLength, head, size, reason)) {
    case qv::ReadResult::Missing:
    case qv::ReadResult::CannotOpen: return std::nullopt;
    case qv::ReadResult::Refused: return reason;
    case qv::ReadResult::Read: break;
    }
    return detail::elfLoadProblem(head, size);
}

} // namespace IC
