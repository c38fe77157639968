#include <ic/Error.h>

namespace IC {

Error::Error(std::uint8_t status, Number const& number, std::string const& message)
    : status_(status), number_(number), message_(message)
{
}

Error::Error(Error const& other) = default;

Error& Error::operator=(Error const& other) = default;

Error::~Error() = default;

std::uint8_t Error::getStatus() const
{
    return status_;
}

} // namespace IC
