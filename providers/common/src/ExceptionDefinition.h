// The members of one provider exception class (see Exceptions.h).
#ifndef PROVIDERCOMMON_EXCEPTIONDEFINITION_H
#define PROVIDERCOMMON_EXCEPTIONDEFINITION_H

#include <providercommon/Exceptions.h>

#define RQ_PROVIDER_EXCEPTION_DEFINITION(Name)                                                     \
    Name::Name(char const* message) : std::exception(), message_(message != nullptr ? message : "") \
    {                                                                                              \
    }                                                                                              \
    Name::Name(std::string const& message) : std::exception(), message_(message) {}               \
    Name::Name(Name const& other) : std::exception(other), message_(other.message_) {}            \
    Name& Name::operator=(Name const& other)                                                       \
    {                                                                                              \
        std::exception::operator=(other);                                                          \
        message_ = other.message_;                                                                 \
        return *this;                                                                              \
    }                                                                                              \
    Name::~Name() = default;                                                                       \
    char const* Name::what() const noexcept                                                        \
    {                                                                                              \
        return message_.c_str();                                                                   \
    }

#endif
