// The members of one provider exception class (see Exceptions.h).
#ifndef PROVIDERCOMMON_EXCEPTIONDEFINITION_H
#define PROVIDERCOMMON_EXCEPTIONDEFINITION_H

#include <providercommon/Exceptions.h>

// Expands to the out-of-line members of the exception class Name declared in Exceptions.h, keeping
// the text in message_. A null const char* message becomes an empty text, so what() never returns
// null. The copy constructor and copy assignment copy the std::exception base and then message_.
// what() returns message_.c_str(), a pointer into the object, so it stays valid only while the
// object lives and until an assignment replaces message_. Each exception .cpp expands this once,
// inside namespace RQ, for its own class.
#define RQ_PROVIDER_EXCEPTION_DEFINITION(Name)                                                                         \
    Name::Name(const char* message) : std::exception(), message_(message != nullptr ? message : "") {}                 \
    Name::Name(const std::string& message) : std::exception(), message_(message) {}                                    \
    Name::Name(const Name& other) : std::exception(other), message_(other.message_) {}                                 \
    Name& Name::operator=(const Name& other)                                                                           \
    {                                                                                                                  \
        std::exception::operator=(other);                                                                              \
        message_ = other.message_;                                                                                     \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Name::~Name() = default;                                                                                           \
    const char* Name::what() const noexcept                                                                            \
    {                                                                                                                  \
        return message_.c_str();                                                                                       \
    }

#endif
