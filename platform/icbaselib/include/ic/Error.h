// The result of every framework operation: a status byte (0 = success), a number and a text.
#ifndef IC_ERROR_H
#define IC_ERROR_H

#include <ic/IcBaseApi.h>
#include <ic/Number.h>

#include <cstdint>
#include <string>

namespace IC {

class ICBASELIB_API Error {
public:
    // Defaults make a success: status 0, a number from kind 0 and an empty message.
    explicit Error(std::uint8_t status = 0, const Number& number = Number(),
                   const std::string& message = std::string());
    Error(const Error& other);
    Error& operator=(const Error& other);
    ~Error();

    std::uint8_t getStatus() const;
    const Number& getNumber() const { return number_; }
    const std::string& getMessage() const { return message_; }

private:
    std::uint8_t status_;
    Number number_;
    std::string message_;
};

} // namespace IC

#endif
