/*
 * Error stores the status, number and message it is given; copying, assignment and destruction are
 * the member-wise defaults.
 */
#include <ic/Error.h>

namespace IC {

Error::Error(std::uint8_t status, const Number& number, const std::string& message)
    : status_(status), number_(number), message_(message)
{
}

Error::Error(const Error& other) = default;

Error& Error::operator=(const Error& other) = default;

Error::~Error() = default;

std::uint8_t Error::getStatus() const
{
    return status_;
}

} // namespace IC
