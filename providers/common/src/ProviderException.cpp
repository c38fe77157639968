/*
 * Defines ProviderException's constructors, copy assignment, destructor and what() through the
 * shared macro.
 */
#include "ExceptionDefinition.h"

namespace RQ {

RQ_PROVIDER_EXCEPTION_DEFINITION(ProviderException)

} // namespace RQ
