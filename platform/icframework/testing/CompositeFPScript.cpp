/*
 * Scripts the composite plug-in base for tests. The constructor installs a Hooks object through
 * setCompositeFPHooks, and the destructor removes it again. The base calls the hooks from
 * initialize, initComposite, construction and destruction. The hooks record these calls, then
 * throw, answer, or let the base do its own work, as the scripted Step says. The test reads the
 * records as copies taken under the same mutex the hooks use.
 */
#include <icframework/testing/CompositeFPScript.h>

#include "../src/CompositeFPHooks.h"

#include <mutex>
#include <optional>

namespace IC {
namespace testing {

struct CompositeFPScript::Hooks : detail::CompositeFPHooks {
    // What one scripted operation does: nothing (the base works), answer, or throw.
    struct Step {
        std::optional<Error> answer;
        std::optional<std::string> failure;

        // A failure takes precedence over an answer. A default Step has neither, and the false
        // return lets the base do its own work.
        bool apply(Error& out) const
        {
            if (failure) {
                throw ScriptedFailure{*failure};
            }
            if (answer) {
                out = *answer;
                return true;
            }
            return false;
        }
    };

    bool initialize(CompositeFP&, unsigned, const ICforFP&, Error& answer) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return initializeStep.apply(answer);
    }

    // Each call is recorded before the step applies, so even a call that then throws appears in
    // calls.
    bool initComposite(CompositeFP& plugIn, unsigned nodeKind, unsigned id, InstrumentationControl* ic,
                       Error& answer) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(InitCompositeCall{&plugIn, nodeKind, id, ic});
        return initCompositeStep.apply(answer);
    }

    void constructed(const CompositeFP* plugIn) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        made.push_back(plugIn);
    }

    void destroyed(const CompositeFP* plugIn) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        gone.push_back(plugIn);
    }

    mutable std::mutex mutex;
    Step initializeStep;
    Step initCompositeStep;
    std::vector<InitCompositeCall> calls;
    std::vector<const CompositeFP*> made;
    std::vector<const CompositeFP*> gone;
};

CompositeFPScript::CompositeFPScript() : hooks_(new Hooks)
{
    detail::setCompositeFPHooks(hooks_.get());
}

// Clearing the hooks before hooks_ is freed means the base is never left holding a pointer to a
// destroyed Hooks object.
CompositeFPScript::~CompositeFPScript()
{
    detail::setCompositeFPHooks(nullptr);
}

// Each answer or fail call replaces the earlier Step for that operation; it takes the hooks' mutex
// because the base may call in at the same time.
void CompositeFPScript::answerInitialize(const Error& answer)
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    hooks_->initializeStep = Hooks::Step{answer, std::nullopt};
}

void CompositeFPScript::failInitialize(const std::string& message)
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    hooks_->initializeStep = Hooks::Step{std::nullopt, message};
}

void CompositeFPScript::answerInitComposite(const Error& answer)
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    hooks_->initCompositeStep = Hooks::Step{answer, std::nullopt};
}

void CompositeFPScript::failInitComposite(const std::string& message)
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    hooks_->initCompositeStep = Hooks::Step{std::nullopt, message};
}

std::vector<InitCompositeCall> CompositeFPScript::initCompositeCalls() const
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    return hooks_->calls;
}

std::vector<const CompositeFP*> CompositeFPScript::constructed() const
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    return hooks_->made;
}

std::vector<const CompositeFP*> CompositeFPScript::destroyed() const
{
    std::lock_guard<std::mutex> lock(hooks_->mutex);
    return hooks_->gone;
}

} // namespace testing
} // namespace IC
