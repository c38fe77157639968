/*
 * Gives the exception types their constructors and names the CIM status codes. Exception keeps its
 * message both as a String and as narrow text. CIMException replaces that text with the status
 * name followed by the message, so it reads like "CIM_ERR_NOT_FOUND: ...". Most other exception
 * types only forward their message to Exception through one macro. The base CIMOMHandle answers
 * getClass by throwing CIM_ERR_NOT_SUPPORTED.
 */
#include <Pegasus/Common/CIMOMHandle.h>
#include <Pegasus/Common/Exception.h>

namespace Pegasus {

const char* cimStatusCodeToString(CIMStatusCode code)
{
    // The switch has no default label, so compilers can warn when an enumerator lacks a case.
    switch (code) {
    case CIM_ERR_SUCCESS: return "CIM_ERR_SUCCESS";
    case CIM_ERR_FAILED: return "CIM_ERR_FAILED";
    case CIM_ERR_ACCESS_DENIED: return "CIM_ERR_ACCESS_DENIED";
    case CIM_ERR_INVALID_NAMESPACE: return "CIM_ERR_INVALID_NAMESPACE";
    case CIM_ERR_INVALID_PARAMETER: return "CIM_ERR_INVALID_PARAMETER";
    case CIM_ERR_INVALID_CLASS: return "CIM_ERR_INVALID_CLASS";
    case CIM_ERR_NOT_FOUND: return "CIM_ERR_NOT_FOUND";
    case CIM_ERR_NOT_SUPPORTED: return "CIM_ERR_NOT_SUPPORTED";
    case CIM_ERR_CLASS_HAS_CHILDREN: return "CIM_ERR_CLASS_HAS_CHILDREN";
    case CIM_ERR_CLASS_HAS_INSTANCES: return "CIM_ERR_CLASS_HAS_INSTANCES";
    case CIM_ERR_INVALID_SUPERCLASS: return "CIM_ERR_INVALID_SUPERCLASS";
    case CIM_ERR_ALREADY_EXISTS: return "CIM_ERR_ALREADY_EXISTS";
    case CIM_ERR_NO_SUCH_PROPERTY: return "CIM_ERR_NO_SUCH_PROPERTY";
    case CIM_ERR_TYPE_MISMATCH: return "CIM_ERR_TYPE_MISMATCH";
    case CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED: return "CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED";
    case CIM_ERR_INVALID_QUERY: return "CIM_ERR_INVALID_QUERY";
    case CIM_ERR_METHOD_NOT_AVAILABLE: return "CIM_ERR_METHOD_NOT_AVAILABLE";
    case CIM_ERR_METHOD_NOT_FOUND: return "CIM_ERR_METHOD_NOT_FOUND";
    case CIM_ERR_NAMESPACE_NOT_EMPTY: return "CIM_ERR_NAMESPACE_NOT_EMPTY";
    case CIM_ERR_INVALID_ENUMERATION_CONTEXT: return "CIM_ERR_INVALID_ENUMERATION_CONTEXT";
    case CIM_ERR_INVALID_OPERATION_TIMEOUT: return "CIM_ERR_INVALID_OPERATION_TIMEOUT";
    case CIM_ERR_PULL_HAS_BEEN_ABANDONED: return "CIM_ERR_PULL_HAS_BEEN_ABANDONED";
    case CIM_ERR_PULL_CANNOT_BE_ABANDONED: return "CIM_ERR_PULL_CANNOT_BE_ABANDONED";
    case CIM_ERR_FILTERED_ENUMERATION_NOT_SUPPORTED: return "CIM_ERR_FILTERED_ENUMERATION_NOT_SUPPORTED";
    case CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED: return "CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED";
    case CIM_ERR_SERVER_LIMITS_EXCEEDED: return "CIM_ERR_SERVER_LIMITS_EXCEEDED";
    case CIM_ERR_SERVER_IS_SHUTTING_DOWN: return "CIM_ERR_SERVER_IS_SHUTTING_DOWN";
    }
    // Reached for any value without a case, such as an integer cast to CIMStatusCode that names no
    // enumerator.
    return "CIM_ERR_UNKNOWN";
}

// text_ is built from the message's C string here, so later reads of the text need no conversion.
Exception::Exception(const String& message) : message_(message), text_(message.getCString().str()) {}

Exception::~Exception() = default;

CIMException::CIMException(CIMStatusCode code, const String& message) : Exception(message), code_(code)
{
    // With no message only the status name is kept, e.g. "CIM_ERR_FAILED"; with message "no class"
    // the text becomes "CIM_ERR_FAILED: no class".
    std::string text = cimStatusCodeToString(code);
    if (message.size() != 0) {
        text += ": ";
        text += message.getCString().str();
    }
    // The base was built from the bare message; setText then stores the prefixed form as the text.
    setText(std::move(text));
}

// Each use defines a constructor that only forwards the message to Exception, so these types carry
// no status code.
#define PEGASUS_DEFINE_EXCEPTION(name)                                                                                 \
    name::name(const String& message) : Exception(message) {}

PEGASUS_DEFINE_EXCEPTION(IndexOutOfBoundsException)
PEGASUS_DEFINE_EXCEPTION(InvalidNameException)
PEGASUS_DEFINE_EXCEPTION(InvalidNamespaceNameException)
PEGASUS_DEFINE_EXCEPTION(MalformedObjectNameException)
PEGASUS_DEFINE_EXCEPTION(InvalidDateTimeFormatException)
PEGASUS_DEFINE_EXCEPTION(TypeMismatchException)
PEGASUS_DEFINE_EXCEPTION(AlreadyExistsException)
PEGASUS_DEFINE_EXCEPTION(UninitializedObjectException)
PEGASUS_DEFINE_EXCEPTION(XmlException)

CIMOMHandle::~CIMOMHandle() = default;

CIMClass CIMOMHandle::getClass(const OperationContext&, const CIMNamespaceName&, const CIMName&, Boolean, Boolean,
                               Boolean, const CIMPropertyList&)
{
    // The parameters are unnamed because they are never read; every call throws
    // CIM_ERR_NOT_SUPPORTED.
    throw CIMException(CIM_ERR_NOT_SUPPORTED, "no CIM server behind this handle");
}

} // namespace Pegasus
