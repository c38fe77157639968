/*
 * Each constructor sets kind and value; only the NodeRef one sets ref_.
 */
#include <ic/Number.h>

namespace IC {

Number::Number(KindType kind) : kind_(kind), value_(0) {}

Number::Number(unsigned value) : kind_(Unsigned), value_(value) {}

Number::Number(const sNodeRef& ref) : kind_(NodeRef), value_(0), ref_(ref) {}

} // namespace IC
