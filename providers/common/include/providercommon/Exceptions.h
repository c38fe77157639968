// The providers' two exception classes. Both hold one message and nothing else; what() gives it.
// A provider library exports the classes it lists in its build (qv_provider EXCEPTIONS).
#ifndef PROVIDERCOMMON_EXCEPTIONS_H
#define PROVIDERCOMMON_EXCEPTIONS_H

#include <qv/export.h>

#include <exception>
#include <string>

#if defined(QV_PROVIDER_BUILD)
// In a build that defines QV_PROVIDER_BUILD, the classes below are exported from the library being
// built; the macro expands to QV_DLL_EXPORT.
#define RQ_PROVIDER_API QV_DLL_EXPORT
#else
// Any other includer gets QV_DLL_IMPORT, so the same declarations refer to the classes the
// provider library exports.
#define RQ_PROVIDER_API QV_DLL_IMPORT
#endif

// Declares an exported class of the given name deriving from std::exception, holding its message
// in message_. Its constructors, copy operations, destructor and what() are only declared here and
// defined out of line.
#define RQ_PROVIDER_EXCEPTION_CLASS(Name)                                                                              \
    class RQ_PROVIDER_API Name : public std::exception {                                                               \
    public:                                                                                                            \
        /* A null text gives an empty message. */                                                                      \
        explicit Name(const char* message);                                                                            \
        explicit Name(const std::string& message);                                                                     \
        Name(const Name& other);                                                                                       \
        Name& operator=(const Name& other);                                                                            \
        ~Name() override;                                                                                              \
        const char* what() const noexcept override;                                                                    \
                                                                                                                       \
    private:                                                                                                           \
        std::string message_;                                                                                          \
    }

namespace RQ {

// Both classes are built by the one macro, so they have the same shape and differ only in type.
RQ_PROVIDER_EXCEPTION_CLASS(ProviderException);
// A catch clause can therefore tell an InstrumentationException from a ProviderException by type
// alone.
RQ_PROVIDER_EXCEPTION_CLASS(InstrumentationException);

} // namespace RQ

#endif
