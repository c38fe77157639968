/*
 * Stores an exception message and hands back a copy of it from what(); the base class copies
 * member-wise. Each subclass is generated by the macro below. It first builds an empty base and
 * then assigns a base made from its own message, so what() on a subclass gives the constructor
 * argument. The subclass copy members are the defaults.
 */
#include <ic/ICException.h>

namespace IC {

ICException::ICException(const std::string& message) : message_(message) {}

ICException::ICException(const ICException& other) = default;

ICException& ICException::operator=(const ICException& other) = default;

ICException::~ICException() = default;

const std::string ICException::what() const
{
    return message_;
}

// The subclasses build the base empty and then assign the message.
#define IC_EXCEPTION_SUBCLASS(Name)                                                                                    \
    Name::Name(const std::string& message) : ICException()                                                             \
    {                                                                                                                  \
        ICException::operator=(ICException(message));                                                                  \
    }                                                                                                                  \
    Name::Name(const Name& other) = default;                                                                           \
    Name& Name::operator=(const Name& other) = default;                                                                \
    Name::~Name() = default;

// Each expansion defines the constructor, copy, assignment and destructor of one subclass; the
// #undef keeps the macro name out of later code.
IC_EXCEPTION_SUBCLASS(PropertyValueInvalidKind)
IC_EXCEPTION_SUBCLASS(NodeInvalidProperty)
IC_EXCEPTION_SUBCLASS(NodeInvalidSensor)
IC_EXCEPTION_SUBCLASS(NodeInvalidStatus)

#undef IC_EXCEPTION_SUBCLASS

} // namespace IC
