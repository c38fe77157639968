// Where the composite plug-in base lets a test script answer for it. Internal: only the base
// and its test library see this.
#ifndef ICFRAMEWORK_COMPOSITEFPHOOKS_H
#define ICFRAMEWORK_COMPOSITEFPHOOKS_H

#include <ic/CompositeFP.h>

namespace IC {
namespace detail {

class CompositeFPHooks {
public:
    virtual ~CompositeFPHooks() = default;
    // True when answer replaces the base's own work; may throw instead.
    virtual bool initialize(CompositeFP& plugIn, unsigned id, const ICforFP& fp, Error& answer) = 0;
    virtual bool initComposite(CompositeFP& plugIn, unsigned nodeKind, unsigned id, InstrumentationControl* ic,
                               Error& answer) = 0;
    virtual void constructed(const CompositeFP* plugIn) = 0;
    virtual void destroyed(const CompositeFP* plugIn) = 0;
};

// Installs hooks (null removes them); one set at a time.
COMPFPBASE_API void setCompositeFPHooks(CompositeFPHooks* hooks);

} // namespace detail
} // namespace IC

#endif
