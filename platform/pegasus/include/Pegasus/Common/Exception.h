// Exceptions of the CIM object model, and the CIM status codes (DSP0200).
#ifndef PEGASUS_COMMON_EXCEPTION_H
#define PEGASUS_COMMON_EXCEPTION_H

#include <Pegasus/Common/String.h>

#include <exception>
#include <string>

namespace Pegasus {

// Numbered as DSP0200 numbers them; 18 and 19 have no member, so a code taken from a number may
// have no name, and cimStatusCodeToString then gives CIM_ERR_UNKNOWN.
enum CIMStatusCode {
    CIM_ERR_SUCCESS = 0,
    CIM_ERR_FAILED = 1,
    CIM_ERR_ACCESS_DENIED = 2,
    CIM_ERR_INVALID_NAMESPACE = 3,
    CIM_ERR_INVALID_PARAMETER = 4,
    CIM_ERR_INVALID_CLASS = 5,
    CIM_ERR_NOT_FOUND = 6,
    CIM_ERR_NOT_SUPPORTED = 7,
    CIM_ERR_CLASS_HAS_CHILDREN = 8,
    CIM_ERR_CLASS_HAS_INSTANCES = 9,
    CIM_ERR_INVALID_SUPERCLASS = 10,
    CIM_ERR_ALREADY_EXISTS = 11,
    CIM_ERR_NO_SUCH_PROPERTY = 12,
    CIM_ERR_TYPE_MISMATCH = 13,
    CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED = 14,
    CIM_ERR_INVALID_QUERY = 15,
    CIM_ERR_METHOD_NOT_AVAILABLE = 16,
    CIM_ERR_METHOD_NOT_FOUND = 17,
    CIM_ERR_NAMESPACE_NOT_EMPTY = 20,
    CIM_ERR_INVALID_ENUMERATION_CONTEXT = 21,
    CIM_ERR_INVALID_OPERATION_TIMEOUT = 22,
    CIM_ERR_PULL_HAS_BEEN_ABANDONED = 23,
    CIM_ERR_PULL_CANNOT_BE_ABANDONED = 24,
    CIM_ERR_FILTERED_ENUMERATION_NOT_SUPPORTED = 25,
    CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED = 26,
    CIM_ERR_SERVER_LIMITS_EXCEEDED = 27,
    CIM_ERR_SERVER_IS_SHUTTING_DOWN = 28
};

// The symbolic name of a status code ("CIM_ERR_NOT_FOUND"); "CIM_ERR_UNKNOWN" for others.
PEGASUS_COMMON_API const char* cimStatusCodeToString(CIMStatusCode code);

// Holds the message both as a String, for getMessage, and as a std::string that what() returns as
// it is, so what() can stay noexcept.
class PEGASUS_COMMON_API Exception : public std::exception {
public:
    explicit Exception(const String& message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const String& getMessage() const { return message_; }
    // The message as UTF-8.
    const char* what() const noexcept override { return text_.c_str(); }

protected:
    // Replaces only the text that what() returns; getMessage keeps the message from construction,
    // so the two can differ after a derived class calls this.
    void setText(std::string text) { text_ = std::move(text); }

private:
    String message_;
    std::string text_;
};

class PEGASUS_COMMON_API CIMException : public Exception {
public:
    // With no arguments the code is CIM_ERR_FAILED and the message is empty; the code is fixed at
    // construction and has no setter.
    explicit CIMException(CIMStatusCode code = CIM_ERR_FAILED, const String& message = String::EMPTY);
    CIMStatusCode getCode() const { return code_; }

private:
    CIMStatusCode code_;
};

// Each class this declares derives from Exception directly, not from CIMException, so a handler
// for CIMException does not catch it; it carries only a message, empty by default.
#define PEGASUS_DECLARE_EXCEPTION(name)                                                                                \
    class PEGASUS_COMMON_API name : public Exception {                                                                 \
    public:                                                                                                            \
        explicit name(const String& message = String::EMPTY);                                                          \
    }

PEGASUS_DECLARE_EXCEPTION(IndexOutOfBoundsException);
PEGASUS_DECLARE_EXCEPTION(InvalidNameException);
PEGASUS_DECLARE_EXCEPTION(InvalidNamespaceNameException);
PEGASUS_DECLARE_EXCEPTION(MalformedObjectNameException);
PEGASUS_DECLARE_EXCEPTION(InvalidDateTimeFormatException);
PEGASUS_DECLARE_EXCEPTION(TypeMismatchException);
PEGASUS_DECLARE_EXCEPTION(AlreadyExistsException);
PEGASUS_DECLARE_EXCEPTION(UninitializedObjectException);
// Text that is not well-formed XML, or CIM-XML that breaks the rules of DSP0201.
PEGASUS_DECLARE_EXCEPTION(XmlException);

#undef PEGASUS_DECLARE_EXCEPTION

} // namespace Pegasus

#endif
